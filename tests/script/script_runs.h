// Running scripts in tests: on the headless host's editor, through a script file in
// the harness folder or straight from a text, with helpers that read back what the
// user would see (the editor text, the boxes) and what the run left in its variables.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "plugin/script/run_script.h"
#include "plugin/script/script_context.h"
#include "plugin/script/script_runner.h"
#include "plugin/script/script_variables.h"
#include "tests/support/plugin_harness.h"

namespace corvane_test {

// Script lines joined with CR LF, the line end scripts are written with.
inline std::string Lines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) {
    if (!text.empty()) text += "\r\n";
    text += line;
  }
  return text;
}

// What an error box said.
struct ErrorBox {
  std::string where;    // "Error in line N"
  std::string message;  // the error's text
};

class ScriptRuns {
 public:
  // Runs `script` from the text with a fresh context; the context stays for Value().
  int Run(std::string_view script, corvane::ScriptLimits limits = {}) {
    harness.ui.Clear();
    context = std::make_unique<corvane::ScriptContext>();
    context->limits = limits;
    return corvane::RunScriptText(*context, script.data(), script.size());
  }

  // Writes `script` into a file of the harness folder and runs it as the editor menu does.
  void RunFile(std::string_view script) {
    std::string path = harness.dir.File("test.cvs");
    WriteFile(path, std::string(script));
    harness.ui.Clear();
    corvane::RunScript(path.c_str());
  }

  void SetEditor(std::string_view text) { harness.host.editor().SetText(text); }
  std::string Editor() { return harness.host.editor().Text(); }

  // A variable of the last run: "7" for an Integer, "'abc'" for a Text, "none" for a
  // variable without a value, "unset" when there is no such variable.
  std::string Value(const char* name) const {
    int index = corvane::FindVariable(*context, name);
    if (index < 0) return "unset";
    const corvane::ScriptValue& value = context->variables[index].value;
    if (value.kind == corvane::kValueInteger) return std::to_string(value.integer);
    if (value.kind == corvane::kValueText) return "'" + std::string(value.text.get(), value.length) + "'";
    return "none";
  }

  // Every warning box shown: the script error box names the line, the plain error
  // box (title, text, OK) has an empty `where`.
  std::vector<ErrorBox> ErrorBoxes() {
    std::vector<ErrorBox> boxes;
    for (const host::UiCall* call : harness.ui.Questions()) {
      if (!(call->flags & FMSG_WARNING)) continue;
      EXPECT_EQ(call->buttons, 1);
      EXPECT_GE(call->texts.size(), 3u);
      if (call->texts.size() < 3) continue;
      EXPECT_EQ(call->texts.front(), harness.Msg(13));
      EXPECT_EQ(call->texts.back(), harness.Msg(11));
      if (call->texts.size() == 3) {
        boxes.push_back({"", call->texts[1]});
      } else {
        EXPECT_EQ(call->texts.size(), 4u);
        boxes.push_back({call->texts[1], call->texts[2]});
      }
    }
    return boxes;
  }

  // The one error box of the run as "line N: message number".
  std::string Error() {
    std::vector<ErrorBox> boxes = ErrorBoxes();
    if (boxes.empty()) return "none";
    EXPECT_EQ(boxes.size(), 1u) << "every run shows at most one error box";
    std::string prefix = harness.Msg(189);
    if (boxes[0].where.rfind(prefix, 0) != 0) return "bad box: " + boxes[0].where;
    std::string line = boxes[0].where.substr(prefix.size());
    for (int message : {196, 197, 198, 199, 200, 201, 202, 203, 204, 205, 206, 207, 211}) {
      if (boxes[0].message == harness.Msg(message)) return "line " + line + ": " + std::to_string(message);
    }
    return "line " + line + ": unknown text " + boxes[0].message;
  }

  // Texts of the message boxes without the warning flag (the `message` function's).
  std::vector<std::vector<std::string>> PlainBoxes() {
    std::vector<std::vector<std::string>> boxes;
    for (const host::UiCall* call : harness.ui.Questions()) {
      if (!(call->flags & FMSG_WARNING)) boxes.push_back(call->texts);
    }
    return boxes;
  }

  PluginHarness harness;
  std::unique_ptr<corvane::ScriptContext> context;
};

}  // namespace corvane_test
