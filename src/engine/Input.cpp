/*
 * Turns keys into text and text back into keys through one table, so the two directions agree as
 * long as no key or name is listed twice. Both functions scan it from the front and stop at the
 * first match.
 */
#include "engine/Input.h"

#include <array>
#include <utility>

namespace engine {

namespace {
// A key added to the enumeration needs a row here, or it has no name and cannot be found by one.
constexpr std::pair<Key, const char*> kNames[] = {
    {Key::Escape, "Escape"}, {Key::Space, "Space"}, {Key::Backspace, "Backspace"},
    {Key::Enter, "Enter"},   {Key::Left, "Left"},   {Key::Right, "Right"},
    {Key::Delete, "Delete"}, {Key::Tab, "Tab"},     {Key::Up, "Up"},
    {Key::Down, "Down"},     {Key::F11, "F11"},     {Key::Num0, "0"},
    {Key::Num1, "1"},        {Key::Num2, "2"},      {Key::Num3, "3"},
    {Key::Num4, "4"},        {Key::Num5, "5"},      {Key::Num6, "6"},
    {Key::Num7, "7"},        {Key::Num8, "8"},      {Key::Num9, "9"},
    {Key::A, "A"},           {Key::B, "B"},         {Key::C, "C"},
    {Key::D, "D"},           {Key::E, "E"},         {Key::F, "F"},
    {Key::G, "G"},           {Key::H, "H"},         {Key::I, "I"},
    {Key::J, "J"},           {Key::K, "K"},         {Key::L, "L"},
    {Key::M, "M"},           {Key::N, "N"},         {Key::O, "O"},
    {Key::P, "P"},           {Key::Q, "Q"},         {Key::R, "R"},
    {Key::S, "S"},           {Key::T, "T"},         {Key::U, "U"},
    {Key::V, "V"},           {Key::W, "W"},         {Key::X, "X"},
    {Key::Y, "Y"},           {Key::Z, "Z"},         {Key::Plus, "Plus"},
    {Key::Minus, "Minus"},
};
}  // namespace

const char* KeyName(Key k) {
    for (const auto& [key, name] : kNames)
        if (key == k) return name;
    return "";
}

// The match is exact, case included: "A" gives Key::A, while "a" falls through to Unknown.
Key KeyByName(std::string_view name) {
    for (const auto& [key, n] : kNames)
        if (name == n) return key;
    return Key::Unknown;
}

}  // namespace engine
