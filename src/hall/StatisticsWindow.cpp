/*
 * Awake looks up the text nodes once, and OnShow fills them from a fresh reading each time the
 * window is shown. Figures do not change while the window stays open, since nothing here listens
 * for updates.
 */
#include "hall/StatisticsWindow.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/Text.h"
#include "player/PlayerDataModel.h"
#include "player/Statistics.h"
#include "ui/ViewFactory.h"
#include "ui/Word.h"
#include "util/TextFormat.h"

BP_REGISTER_COMPONENT(StatisticsWindow, BaseWindow) {
    t.Method("OnClickCloseBtn", &StatisticsWindow::OnClickCloseBtn);
}
BP_REGISTER_WINDOW(StatisticsWindow);

void StatisticsWindow::Awake() {
    BaseWindow::Awake();
    // Every row has the same layout, so the row name is enough: "games" binds
    // "content/games/value".
    auto value = [this](const std::string& row) { return Bind<engine::Text>("content/" + row + "/value"); };
    games = value("games");
    best = value("best");
    average = value("average");
    level = value("level");
    moves = value("moves");
    lines = value("lines");
    bestClear = value("bestClear");
    days = value("days");
    since = Bind<engine::Text>("content/since");
    fromSave = BindObject("content/fromSave");
}

void StatisticsWindow::OnShow(const Payload::Array& param) {
    BaseWindow::OnShow(param);
    // One reading serves all the rows, so the average and the game count beside it belong
    // together.
    const Statistics::Figures f = Statistics::Read();
    games->text = std::to_string(f.games);
    best->text = std::to_string(f.bestScore);
    average->text = std::to_string(f.AverageScore());
    // The level is the one figure taken from the player's data instead of the statistics.
    level->text = std::to_string(PlayerDataModel::Instance().data().currentLevel);
    moves->text = std::to_string(f.moves);
    lines->text = std::to_string(f.lines);
    bestClear->text = std::to_string(f.bestClear);
    days->text = std::to_string(f.days);
    since->text = TextFormat::Format(Word::GetWord("UI_stats_since"), f.since);
    fromSave->SetActive(f.fromSave);
}
