#include "plugin/script/script_runner.h"

#include <chrono>
#include <cstring>
#include <new>

#include "api/plugin_api.h"
#include "plugin/script/script_call.h"
#include "plugin/script/script_lexer.h"
#include "plugin/script/script_statements.h"
#include "plugin/shell/break_event.h"
#include "plugin/shell/host_ui.h"
#include "plugin/shell/startup.h"
#include "plugin/shell/text.h"

namespace corvane {

namespace {

// What the user sees after stopping a script with the break key: where it stood.
void ShowScriptStopped(const ScriptContext& context) {
  if (Startup.Message == nullptr) return;
  char where[200];
  FormatText(where, sizeof(where), "%s%d", Msg(264), CurrentLine(context));
  const char* items[] = {Msg(192), where, Msg(11)};
  Startup.Message(Startup.ModuleNumber, 0, nullptr, items, 3, 1);
}

// One statement, starting at the token just scanned.
int RunStatement(ScriptContext& context) {
  switch (context.token.kind) {
    case kIdentifier:
      PutBackToken(context);
      return RunAssignment(context);
    case kFunction: {
      ScriptValue discarded;
      if (CallFunction(context, discarded) != 0) return 1;
      // The token after ")" starts the next statement.
      PutBackToken(context);
      return 0;
    }
    default:
      break;
  }
  // Numbers, literals, `goto`, delimiters, line ends and Invalid tokens are passed over.
  switch (context.token.code) {
    case kKeywordIf:
      return RunIf(context);
    case kKeywordElse:
      return RunElse(context);
    case kKeywordWhile:
      return RunWhile(context);
    case kKeywordBreak:
      return RunBreak(context);
    case kKeywordWend:
      return RunWend(context);
    case kKeywordEndif:
      return RunEndif(context);
    case kKeywordRem:  // also every operator token
      return RunComment(context);
    default:
      return 0;
  }
}

}  // namespace

int RunLoadedScript(ScriptContext& context) {
  ClearBreak();
  context.random.seed(static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count()));
  context.position = 0;
  // Function codes overlap the delimiter codes (substr is 11), so the kind counts too.
  while (!(context.token.kind == kDelimiter && context.token.code == kCodeEndOfText)) {
    if (BreakRaised()) {
      context.stop = kScriptStoppedByUser;
      break;
    }
    if (context.limits.max_steps != 0 && ++context.steps > context.limits.max_steps) {
      context.stop = kScriptStepLimit;
      break;
    }
    ScanToken(context);
    if (RunStatement(context) != 0) break;
  }
  if (context.error != kScriptNoError) {
    ShowScriptError(context);
  } else if (context.stop == kScriptStoppedByUser) {
    ShowScriptStopped(context);
  }
  return context.error;
}

int RunScriptText(ScriptContext& context, const char* bytes, size_t length) {
  context.text.reset(new (std::nothrow) char[length + 1]());
  if (!context.text) {
    Fail(context, kScriptUnreadable);
    ShowScriptError(context);
    return context.error;
  }
  if (length > 0) std::memcpy(context.text.get(), bytes, length);
  context.loaded = true;
  return RunLoadedScript(context);
}

void ShowScriptError(const ScriptContext& context) {
  char where[200];
  FormatText(where, sizeof(where), "%s%d", Msg(189), CurrentLine(context));
  if (Startup.Message == nullptr) {
    ShowError(context.error_text);
    return;
  }
  const char* items[] = {Msg(13), where, context.error_text, Msg(11)};
  Startup.Message(Startup.ModuleNumber, FMSG_WARNING, nullptr, items, 4, 1);
}

}  // namespace corvane
