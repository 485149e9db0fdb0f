// The words of the script language: every command with the shape of what follows it, and the variables
// "set" names. The runner reads by this table, the recorder writes by it, and the readers that only glance
// at a script (the replay's opening, the tick count) split and look up lines the way the runner does.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace kvz::script {

enum class Word {
  kKinds,
  kLocks,
  kSet,
  kHighName,
  kPair,
  kNextPair,
  kRandom,
  kAnswer,
  kConfirm,
  kLoad,
  kStart,
  kPause,
  kExit,
  kClose,
  kTick,
  kKey,
  kSpawn,
  kFind,
  kSettle,
  kResolve,
  kRotate,
  kDump,
};

// What a command takes after its name on the same line.
enum class Shape {
  kWords,       // exactly `arguments` words
  kQuotedText,  // a text in double quotes, which may hold spaces
  kOneOrMore,   // one word or more
  kAtMostOne,   // nothing or one word
};

struct WordEntry {
  Word word;
  std::string_view name;
  Shape shape;
  std::size_t arguments = 0;  // for kWords
};

// In the order of Word, so a word's entry is found by its value.
inline constexpr WordEntry kWords[] = {
    {Word::kKinds, "kinds", Shape::kWords, 0},  // then 16 lines of the grid
    {Word::kLocks, "locks", Shape::kWords, 0},  // likewise
    {Word::kSet, "set", Shape::kWords, 2},         {Word::kHighName, "highname", Shape::kQuotedText},
    {Word::kPair, "pair", Shape::kWords, 6},       {Word::kNextPair, "nextpair", Shape::kWords, 2},
    {Word::kRandom, "random", Shape::kOneOrMore},  {Word::kAnswer, "answer", Shape::kQuotedText},
    {Word::kConfirm, "confirm", Shape::kWords, 1}, {Word::kLoad, "load", Shape::kWords, 0},
    {Word::kStart, "start", Shape::kWords, 0},     {Word::kPause, "pause", Shape::kWords, 0},
    {Word::kExit, "exit", Shape::kWords, 0},       {Word::kClose, "close", Shape::kWords, 0},
    {Word::kTick, "tick", Shape::kAtMostOne},      {Word::kKey, "key", Shape::kWords, 1},
    {Word::kSpawn, "spawn", Shape::kWords, 0},     {Word::kFind, "find", Shape::kWords, 0},
    {Word::kSettle, "settle", Shape::kWords, 1},   {Word::kResolve, "resolve", Shape::kWords, 0},
    {Word::kRotate, "rotate", Shape::kWords, 0},   {Word::kDump, "dump", Shape::kWords, 0},
};

// "confirm"'s two answers.
inline constexpr std::string_view kYes = "yes";
inline constexpr std::string_view kNo = "no";

enum class Variable {
  kGravity,
  kLevel,
  kGaugeGain,
  kGravityGauge,
  kDangerCount,
  kSavedInterval,
  kPoints,
  kHighPoint,
  kKeyReady,
  kLanded,
  kFirstSpawn,
  kInterval,
};

// In the order of Variable.
inline constexpr std::string_view kVariableNames[] = {
    "Gravity", "Level",     "GaugeGain", "GravityGauge", "DangerCount", "SavedInterval",
    "Points",  "HighPoint", "KeyReady",  "Landed",       "FirstSpawn",  "Interval",
};

constexpr const WordEntry& EntryOf(Word word) { return kWords[static_cast<std::size_t>(word)]; }
constexpr std::string_view NameOf(Word word) { return EntryOf(word).name; }
constexpr std::string_view NameOf(Variable variable) { return kVariableNames[static_cast<std::size_t>(variable)]; }

// The command or variable of that name, if the language has one.
const WordEntry* FindWord(std::string_view name);
std::optional<Variable> FindVariable(std::string_view name);

// Takes the first line off `text` and returns it, without its LF or a CR before that, as the runner
// reads lines.
std::string_view TakeLine(std::string_view& text);
// A line's words: what lies between spaces.
std::vector<std::string_view> Words(std::string_view line);
// A blank line or a comment, which plays nothing.
bool PlaysNothing(std::string_view line);
// The command of a line that plays something, if it is one of the language's.
std::optional<Word> CommandOf(std::string_view line);
// The text between the first and the last double quote of the line, if it has two.
std::optional<std::string_view> QuotedText(std::string_view line);

}  // namespace kvz::script
