/*
 * Fills a temporary analytics folder with hand-written log files, runs PrintAnalyticsReport over
 * it once and checks the printed text. The input mixes a current file with rotated ones, sound
 * records with a broken line, and ordinary times with impossible ones, so one report shows the
 * counting, the time spans, the payload keys and the order of the rows.
 */
#include "analytics/AnalyticsReport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/TestEnvironment.h"

namespace {

// The rotated files count too, and the first and last times come from whichever file holds them.
TEST(AnalyticsReport, CountsEveryFileOfASinkAndSkipsWhatIsNotALine) {
    testsupport::TempDir data;
    const auto folder = data.path() / "analytics";
    std::filesystem::create_directories(folder);
    auto write = [&](const char* name, const std::string& text) { std::ofstream(folder / name) << text; };
    // 2026-12-24 00:00:00 UTC is 1798070400.
    write("bi.2.jsonl",
          R"({"time":1798070400,"evtId":204462020,"payload":{"score":"3","BI_LOG_COUNTER":"1"}})"
          "\n");
    // The one skipped line of the total. Its file still counts among the 4, and the 6 lines are 1
    // from bi.2, 2 from bi and 3 from operating.
    write("bi.1.jsonl", "not json\n");
    write("bi.jsonl", R"({"time":1798074000,"evtId":204462020,"payload":{"slotx":"1","BI_LOG_COUNTER":"2"}})"
                      "\n"
                      R"({"time":1798074001,"evtId":99990002,"payload":null})"
                      "\n");
    write("operating.jsonl", R"({"time":1798070460,"event":"Use_Tools1","payload":null})"
                             "\n"
                             // Times no date can show count the line, but not its time.
                             R"({"time":1e308,"event":"Use_Tools1","payload":null})"
                             "\n"
                             R"({"time":-1e300,"event":"Use_Tools1","payload":null})"
                             "\n");
    // Shares the folder but is no log: it adds neither to the files nor to the skipped ones.
    write("upload-position.json", "{}");
    std::ostringstream out, err;
    ASSERT_EQ(Script::BI::PrintAnalyticsReport(data.path(), out, err), 0);
    const std::string text = out.str();
    EXPECT_NE(text.find("6 lines in 4 files (1 unreadable lines or files skipped)"), std::string::npos)
        << text;
    // The first time comes from bi.2 and the last from bi, 3600 seconds later. The keys of both
    // payloads are merged, and BI_LOG_COUNTER is not listed by name but falls under the common
    // record.
    EXPECT_NE(text.find("bi 204462020 BI_LEVEL_STATUS       2  2026-12-24 00:00:00  2026-12-24 01:00:00  "
                        "score, slotx + common record"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("bi 99990002 BI_LOGIN_SUCCESS       1"), std::string::npos) << text;
    // Three lines, but only 1798070460 is a usable time, 60 seconds past midnight, so it is both
    // first and last.
    EXPECT_NE(text.find("operating Use_Tools1               3  2026-12-24 00:01:00  2026-12-24 00:01:00"),
              std::string::npos)
        << text;
    // Compared as text, 204462020 would come before 99990002.
    EXPECT_LT(text.find("bi 99990002"), text.find("bi 204462020")) << "ids in numeric order";
    EXPECT_TRUE(err.str().empty());
}

}  // namespace
