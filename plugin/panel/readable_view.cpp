/*
 * Builds the viewer text for a message: ReadableView renders the parsed message, converts it to
 * the console code page and appends a form-feed line and the raw bytes. MakeReadableView rewrites
 * a file with that text.
 */
#include "plugin/panel/readable_view.h"

#include <fstream>
#include <sstream>

#include "platform/code_page.h"
#include "plugin/mime/parsed_message.h"
#include "plugin/mime/readable_message.h"
#include "plugin/panel/message_file_writer.h"

namespace corvane {

std::string ReadableView(std::string_view message) {
  ParsedMessage parsed(message);
  std::string view = platform::Utf8ToConsole(ReadableMessage(parsed));
  view += "\f\n";
  view.append(message);
  return view;
}

bool MakeReadableView(const char* path) {
  std::string message;
  {
    // The block closes the input before the writer opens the same path, and binary mode keeps the
    // raw page byte for byte.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    message = bytes.str();
  }
  const std::string view = ReadableView(message);
  MessageFileWriter file;
  if (!file.Create(path)) return false;
  file.Write(view.data(), view.size());
  return file.Finish(false);
}

}  // namespace corvane
