// Everything one script run owns, from the loaded text to its variables, and the
// bounds the run keeps to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "plugin/script/script_token.h"
#include "plugin/script/script_value.h"

namespace corvane {

// Errors a run can stop with; each names its message.
enum ScriptError {
  kScriptNoError = 0,
  kScriptSyntax = 1,
  kScriptWrongKind = 2,
  kScriptNoMemory = 3,
  kScriptUnassigned = 4,
  kScriptBadCall = 5,
  kScriptEditorRefused = 6,
  kScriptUnreadable = 7,
  kScriptTooManyLoops = 8,
  kScriptNoOpenLoop = 9,
  kScriptNoWend = 10,
  kScriptElseWithoutIf = 11,
  kScriptEndifWithoutIf = 12,
  kScriptDivisionByZero = 13
};

// Why a run ended before the end of its text without an error.
enum ScriptStop { kScriptRunning = 0, kScriptStoppedByUser = 1, kScriptStepLimit = 2 };

constexpr int kMaxLoopDepth = 30;
constexpr size_t kErrorTextSize = 84;  // 83 characters and the NUL

// How far a run may go. Parentheses, indexes and calls nest by recursion, so their
// depth is bounded as well as the length of a Text.
struct ScriptLimits {
  size_t max_text_length = 16u << 20;
  int max_nesting = 200;
  uint64_t max_steps = 0;  // statements a run may start; 0 for no limit
};

struct ScriptContext {
  // The script text and its NUL; the first NUL ends it.
  std::unique_ptr<char[]> text;
  size_t position = 0;
  bool loaded = false;
  Token token{};

  std::vector<ScriptVariable> variables;
  size_t loop_stack[kMaxLoopDepth] = {};
  int loop_depth = 0;
  int open_ifs = 0;

  int error = kScriptNoError;
  char error_text[kErrorTextSize] = {};
  int stop = kScriptRunning;

  ScriptLimits limits;
  int nesting = 0;
  uint64_t steps = 0;
  std::minstd_rand random;
};

// Records the first error of the run and gives 1, so that every caller gives up.
int Fail(ScriptContext& context, int error);

// Entering and leaving a nested expression; Enter fails with error 3 when the
// nesting is deeper than the run allows.
int EnterNesting(ScriptContext& context);
void LeaveNesting(ScriptContext& context);

}  // namespace corvane
