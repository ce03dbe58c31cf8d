#include "plugin/mime/part_parameters.h"

#include <gmime/gmime.h>

#include "plugin/mime/gmime_use.h"
#include "plugin/mime/transfer_decoding.h"

namespace corvane {

namespace {

// The parameters written back as a header would carry them, then read by GMime: one
// reader for "name*0*=utf-8''...; name*1*=..." wherever it comes from.
std::string ParameterValue(const MimeParameters& parameters, const char* name) {
  std::string text;
  for (const auto& [key, value] : parameters) {
    bool plain = !key.empty();
    for (char c : key) {
      if (!(g_ascii_isalnum(c) || c == '-' || c == '_' || c == '*' || c == '.')) plain = false;
    }
    if (!plain) continue;
    // An extended value (name*=set'lang'%XX) is written bare, as senders write it.
    bool bare = key.back() == '*' && !value.empty();
    for (char c : value) {
      if (c <= ' ' || c == ';' || c == '"' || c == '\\' || static_cast<unsigned char>(c) >= 127) bare = false;
    }
    if (bare) {
      text += "; " + key + "=" + value;
      continue;
    }
    text += "; " + key + "=\"";
    for (char c : value) {
      if (c == '"' || c == '\\') text.push_back('\\');
      if (c == '\r' || c == '\n') c = ' ';
      text.push_back(c);
    }
    text += "\"";
  }
  if (text.empty()) return "";
  GMimeParamList* list = g_mime_param_list_parse(nullptr, text.c_str() + 2);
  if (list == nullptr) return "";
  std::string result;
  if (GMimeParam* param = g_mime_param_list_get_parameter(list, name)) {
    const char* value = g_mime_param_get_value(param);
    if (value != nullptr) result = value;
  }
  g_object_unref(list);
  return result;
}

}  // namespace

std::string FileNameOf(const MimeParameters& disposition, const MimeParameters& type) {
  EnsureGMime();
  std::string name = ParameterValue(disposition, "filename");
  if (name.empty()) name = ParameterValue(type, "name");
  // A quoted value may still hold encoded words, as many senders write them.
  if (name.find("=?") != std::string::npos) name = DecodedHeaderText(name);
  return TextToUtf8(name, "");
}

std::string DecodedHeaderText(const std::string& text) {
  EnsureGMime();
  char* decoded = g_mime_utils_header_decode_text(nullptr, text.c_str());
  std::string result = decoded != nullptr ? decoded : "";
  g_free(decoded);
  return TextToUtf8(result, "");
}

}  // namespace corvane
