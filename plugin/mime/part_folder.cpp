/*
 * Turns a part tree into a flat list of folder entries. PartFolder first picks the first inline
 * text/plain and text/html parts outside attached messages. Collect then walks the tree
 * depth-first and gives those two the fixed names. Every other leaf, and every attached message,
 * is named from its file name, its subject or its section. Each name passes through SafeFileName
 * and then AddUnique, which numbers it against the names already taken, ignoring case.
 * MainTextPart uses the same FirstInline search, so the part shown as the text is one of the
 * entries named message.txt or message.html.
 */
#include "plugin/mime/part_folder.h"

#include <algorithm>
#include <cctype>

#include "plugin/mime/transfer_decoding.h"

namespace corvane {

namespace {

constexpr size_t kMaxNameBytes = 200;

// A part is inline only when it is neither marked an attachment nor given a file name, so a
// text/plain part with a file name is listed as a file, not as message.txt.
bool Inline(const MimePart& part) { return !part.attachment && part.file_name.empty(); }

const MimePart* FirstInline(const MimePart& part, const char* type) {
  // The search stops at an attached message, so that message's own text is never taken for the
  // text of the message around it.
  if (part.IsMessage()) return nullptr;
  if (part.IsMultipart()) {
    for (const MimePart& child : part.children) {
      if (const MimePart* found = FirstInline(child, type)) return found;
    }
    return nullptr;
  }
  return part.type == type && Inline(part) ? &part : nullptr;
}

std::string Extension(const std::string& type) {
  static const struct {
    const char* type;
    const char* extension;
  } kKnown[] = {
      {"text/plain", "txt"},       {"text/html", "html"},       {"text/csv", "csv"},
      {"text/calendar", "ics"},    {"image/png", "png"},        {"image/jpeg", "jpg"},
      {"image/gif", "gif"},        {"application/pdf", "pdf"},  {"application/zip", "zip"},
      {"message/rfc822", "eml"},   {"message/delivery-status", "txt"},
      {"application/pgp-signature", "asc"}, {"application/pkcs7-signature", "p7s"},
  };
  for (const auto& known : kKnown) {
    if (type == known.type) return known.extension;
  }
  // Any type not in the table gets .bin, text types such as text/xml included.
  return "bin";
}

// "name.ext" as "name (2).ext".
std::string Numbered(const std::string& name, int number) {
  size_t dot = name.rfind('.');
  // With no dot, or only a leading one, the number goes at the end: ".profile" becomes ".profile
  // (2)", while "a.tar.gz" becomes "a.tar (2).gz".
  if (dot == std::string::npos || dot == 0) dot = name.size();
  return name.substr(0, dot) + " (" + std::to_string(number) + ")" + name.substr(dot);
}

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Case is folded one byte at a time, so "A.txt" and "a.TXT" count as the same name.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

void AddUnique(std::vector<PartEntry>* entries, std::string name, PartRole role, const MimePart* part) {
  auto taken = [&](const std::string& candidate) {
    return std::any_of(entries->begin(), entries->end(),
                       [&](const PartEntry& e) { return SameName(e.name, candidate); });
  };
  std::string unique = name;
  // Each try is built from the original name, so a third "x.txt" becomes "x (3).txt", not "x (2)
  // (2).txt". An existing entry already called "x (2).txt" pushes the count on as well.
  for (int number = 2; taken(unique); ++number) unique = Numbered(name, number);
  entries->push_back({unique, role, part});
}

void Collect(const MimePart& part, const MimePart* text, const MimePart* html, std::vector<PartEntry>* entries) {
  if (part.IsMultipart()) {
    for (const MimePart& child : part.children) Collect(child, text, html, entries);
    return;
  }
  // Pointer identity, not type, picks the two text entries, so only the parts FirstInline found
  // get the fixed names; later inline text parts are listed as files.
  if (&part == text) {
    AddUnique(entries, kTextPartName, PartRole::kText, &part);
    return;
  }
  if (&part == html) {
    AddUnique(entries, kHtmlPartName, PartRole::kHtml, &part);
    return;
  }
  // An attached message becomes a message entry only when it was parsed into children. An empty
  // one is listed as a file and, if nameless, gets an .eml name.
  const bool message = part.IsMessage() && !part.children.empty();
  std::string name = part.file_name;
  if (name.empty() && message) name = part.subject;
  if (name.empty()) {
    // A nameless image/png in section 2.1 becomes "part 2.1.png"; a message entry gets no
    // extension.
    name = "part " + part.section;
    if (!message) name += "." + Extension(part.type);
  }
  // The name is made safe before the uniqueness check, so the check compares the names as they
  // will be created.
  AddUnique(entries, SafeFileName(name), message ? PartRole::kMessage : PartRole::kFile, &part);
}

}  // namespace

// The flag is reset first, so it is false whenever the result is null or a text/plain part.
const MimePart* MainTextPart(const MimePart& body, bool* html) {
  *html = false;
  if (const MimePart* text = FirstInline(body, "text/plain")) return text;
  const MimePart* markup = FirstInline(body, "text/html");
  *html = markup != nullptr;
  return markup;
}

std::vector<PartEntry> PartFolder(const MimePart& body) {
  const MimePart* text = FirstInline(body, "text/plain");
  const MimePart* html = FirstInline(body, "text/html");
  std::vector<PartEntry> entries;
  Collect(body, text, html, &entries);
  return entries;
}

std::string SafeFileName(std::string_view name) {
  std::string safe;
  for (char c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    // Bytes of 0x80 and above pass unchanged, so UTF-8 sequences stay whole.
    if (u < 0x20 || u == 0x7F || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' ||
        c == '<' || c == '>' || c == '|') {
      safe.push_back('_');
    } else {
      safe.push_back(c);
    }
  }
  // Blanks and dots at the ends vanish on some systems and hide the extension.
  while (!safe.empty() && (safe.back() == ' ' || safe.back() == '.')) safe.pop_back();
  size_t start = 0;
  while (start < safe.size() && safe[start] == ' ') ++start;
  safe.erase(0, start);
  if (safe.empty() || safe == "." || safe == "..") safe = "_" + safe;
  if (safe.size() > kMaxNameBytes) {
    size_t dot = safe.rfind('.');
    // The extension is kept apart only when it is at most 16 bytes counting the dot. A 300-byte
    // name ending in ".pdf" keeps ".pdf" and has its stem cut to 196 bytes.
    std::string extension = dot != std::string::npos && safe.size() - dot <= 16 ? safe.substr(dot) : "";
    std::string stem = safe.substr(0, safe.size() - extension.size());
    // The cut never splits a character, so the result may end up a few bytes under the limit.
    CutUtf8(&stem, kMaxNameBytes - extension.size());
    safe = stem + extension;
  }
  return safe;
}

}  // namespace corvane
