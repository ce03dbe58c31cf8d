/*
 * Turns HTML into console text in one left-to-right scan. Text between tags collects in a run,
 * with character references decoded into it. At each tag the run is flushed into a TextSink, which
 * collapses blanks, or keeps them as written inside pre. The tag then steers the sink: block
 * elements end lines, a link's href follows its text, an image gives its alt text, and everything
 * inside script, style or head is skipped until the matching closing tag. The sink owns the output
 * until Take hands it over at the end.
 */
#include "plugin/mime/html_text.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>

namespace corvane {

namespace {

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

void AppendUtf8(std::string* out, uint32_t code) {
  // Zero, values past the Unicode range and surrogate halves all become U+FFFD, so the output
  // stays valid UTF-8: "&#0;" gives EF BF BD.
  if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
  if (code < 0x80) {
    out->push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    // Two-byte form, for example 0xE9: 0xC0|3 = C3, then 0x80|0x29 = A9.
    out->push_back(static_cast<char>(0xC0 | (code >> 6)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (code >> 12)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (code >> 18)));
    out->push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

struct NamedEntity {
  const char* name;
  uint32_t code;
};

// The references mail HTML uses in practice; others stay as written.
constexpr NamedEntity kEntities[] = {
    {"amp", '&'},       {"lt", '<'},        {"gt", '>'},        {"quot", '"'},     {"apos", '\''},
    {"nbsp", 0xA0},     {"copy", 0xA9},     {"reg", 0xAE},      {"trade", 0x2122}, {"hellip", 0x2026},
    {"mdash", 0x2014},  {"ndash", 0x2013},  {"laquo", 0xAB},    {"raquo", 0xBB},   {"lsquo", 0x2018},
    {"rsquo", 0x2019},  {"ldquo", 0x201C},  {"rdquo", 0x201D},  {"bull", 0x2022},  {"middot", 0xB7},
    {"euro", 0x20AC},   {"pound", 0xA3},    {"yen", 0xA5},      {"cent", 0xA2},    {"deg", 0xB0},
    {"times", 0xD7},    {"divide", 0xF7},   {"sect", 0xA7},     {"para", 0xB6},    {"shy", 0xAD},
    {"auml", 0xE4},     {"ouml", 0xF6},     {"uuml", 0xFC},     {"Auml", 0xC4},    {"Ouml", 0xD6},
    {"Uuml", 0xDC},     {"szlig", 0xDF},    {"eacute", 0xE9},   {"egrave", 0xE8},  {"agrave", 0xE0},
    {"ccedil", 0xE7},   {"zwnj", 0x200C},   {"zwj", 0x200D},    {"thinsp", 0x2009}, {"ensp", 0x2002},
    {"emsp", 0x2003},
};

// Decodes the reference at html[i] ('&'); gives the bytes it took, 0 when it is none.
size_t DecodeReference(std::string_view html, size_t i, std::string* out) {
  size_t end = html.find(';', i + 1);
  // A reference must close within 32 bytes of its '&'; otherwise the '&' is kept as a literal
  // character.
  if (end == std::string_view::npos || end - i > 32) return 0;
  std::string_view body = html.substr(i + 1, end - i - 1);
  if (body.size() >= 2 && body[0] == '#') {
    const bool hex = body[1] == 'x' || body[1] == 'X';
    std::string digits(body.substr(hex ? 2 : 1));
    // At most 8 digits keeps strtoul inside 32 bits: FFFFFFFF in hex, 99999999 in decimal.
    // AppendUtf8 then turns anything above 0x10FFFF into U+FFFD.
    if (digits.empty() || digits.size() > 8) return 0;
    for (char c : digits) {
      if (hex ? !std::isxdigit(static_cast<unsigned char>(c)) : !std::isdigit(static_cast<unsigned char>(c))) return 0;
    }
    AppendUtf8(out, static_cast<uint32_t>(std::strtoul(digits.c_str(), nullptr, hex ? 16 : 10)));
    // The count covers the '&' and the ';': "&#233;" takes 6 bytes and appends C3 A9.
    return end - i + 1;
  }
  for (const NamedEntity& entity : kEntities) {
    // Names are compared case-sensitively, so "&AMP;" stays as written, while "Auml" and "auml"
    // give different letters.
    if (body == entity.name) {
      AppendUtf8(out, entity.code);
      return end - i + 1;
    }
  }
  return 0;
}

bool IsBlock(const std::string& name) {
  static const char* const kBlocks[] = {"p",  "div", "br", "tr", "li", "h1", "h2", "h3", "h4", "h5", "h6",
                                        "ul", "ol",  "table", "blockquote", "pre", "hr", "dt", "dd", "title"};
  for (const char* block : kBlocks) {
    if (name == block) return true;
  }
  return false;
}

// The value of attribute `name` in a tag's text (after its name), or empty.
std::string Attribute(std::string_view tag, const char* name) {
  // Only the search copy is lower-cased, so attribute names match in any case. Each byte keeps its
  // place, so the value can be cut from the original tag with its case intact.
  std::string lower = LowerAscii(tag);
  size_t at = 0;
  const std::string key = name;
  while ((at = lower.find(key, at)) != std::string::npos) {
    // The key must start the text or follow a blank, so "href" inside "data-href" is passed over.
    const bool starts = at == 0 || std::isspace(static_cast<unsigned char>(lower[at - 1]));
    size_t k = at + key.size();
    while (k < lower.size() && std::isspace(static_cast<unsigned char>(lower[k]))) ++k;
    if (!starts || k >= lower.size() || lower[k] != '=') {
      // Not this attribute, or not followed by '=': the search resumes past this occurrence.
      at += key.size();
      continue;
    }
    ++k;
    while (k < lower.size() && std::isspace(static_cast<unsigned char>(lower[k]))) ++k;
    if (k >= tag.size()) return "";
    const char quote = tag[k];
    if (quote == '"' || quote == '\'') {
      size_t close = tag.find(quote, k + 1);
      // A quote that never closes takes the rest of the tag as the value.
      return std::string(tag.substr(k + 1, (close == std::string_view::npos ? tag.size() : close) - k - 1));
    }
    size_t stop = k;
    while (stop < tag.size() && !std::isspace(static_cast<unsigned char>(tag[stop]))) ++stop;
    return std::string(tag.substr(k, stop - k));
  }
  return "";
}

// Collapses runs of blanks as a browser does, and keeps at most one empty line.
class TextSink {
 public:
  // A blank only marks a pending space, and one ' ' is written before the next visible character.
  // No space is written at the start of the output or after a line end: "a \n\t b" gives "a b".
  void Text(std::string_view text) {
    for (char c : text) {
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f') {
        pending_space_ = !out_.empty() && out_.back() != '\n';
      } else {
        if (pending_space_) out_.push_back(' ');
        pending_space_ = false;
        out_.push_back(c);
      }
    }
  }
  // Inside pre every byte except CR is kept as written.
  void Preformatted(std::string_view text) {
    pending_space_ = false;
    for (char c : text) {
      if (c != '\r') out_.push_back(c);
    }
  }
  // Trailing blanks are trimmed, then existing line ends are counted so blocks do not stack them.
  // A paragraph after "<br>" adds one newline, not two. At the start of the output nothing is
  // added.
  void LineEnd(bool paragraph) {
    pending_space_ = false;
    if (out_.empty()) return;
    while (!out_.empty() && out_.back() == ' ') out_.pop_back();
    size_t ends = 0;
    for (size_t i = out_.size(); i > 0 && out_[i - 1] == '\n'; --i) ++ends;
    const size_t wanted = paragraph ? 2 : 1;
    while (ends < wanted) {
      out_.push_back('\n');
      ++ends;
    }
  }
  // Ends the text with exactly one newline. It moves the buffer out, so it is called once, last.
  std::string Take() {
    while (!out_.empty() && (out_.back() == '\n' || out_.back() == ' ')) out_.pop_back();
    out_.push_back('\n');
    return std::move(out_);
  }

 private:
  std::string out_;
  bool pending_space_ = false;
};

}  // namespace

std::string HtmlToText(std::string_view html) {
  TextSink sink;
  std::string link;   // address of the open link
  std::string skip;   // element whose contents are left out
  bool pre = false;
  size_t i = 0;
  // Text is gathered between tags so each stretch reaches the sink in one call, in the mode (pre
  // or not) that held when it was written.
  std::string run;
  auto flush = [&] {
    if (run.empty()) return;
    if (pre) sink.Preformatted(run);
    else sink.Text(run);
    run.clear();
  };
  while (i < html.size()) {
    const char c = html[i];
    if (c == '<') {
      // A comment is dropped whole; one that never closes swallows the rest of the input.
      if (html.compare(i, 4, "<!--") == 0) {
        size_t end = html.find("-->", i + 4);
        i = end == std::string_view::npos ? html.size() : end + 3;
        continue;
      }
      size_t end = html.find('>', i + 1);
      // A tag without '>' takes the rest of the input; i then passes the end and the loop stops.
      if (end == std::string_view::npos) end = html.size();
      std::string_view tag = html.substr(i + 1, end - i - 1);
      i = end + 1;
      const bool closing = !tag.empty() && tag[0] == '/';
      if (closing) tag.remove_prefix(1);
      size_t name_end = 0;
      while (name_end < tag.size() && (std::isalnum(static_cast<unsigned char>(tag[name_end])) != 0)) ++name_end;
      const std::string name = LowerAscii(tag.substr(0, name_end));
      // While skipping, every tag except the matching close is ignored, so a "</p>" inside a
      // script has no effect.
      if (!skip.empty()) {
        if (closing && name == skip) skip.clear();
        continue;
      }
      if (name.empty()) continue;  // <!DOCTYPE>, <?xml?> and the like
      // The pending text is written before the tag acts, so it lands ahead of the line end or link
      // address the tag adds.
      flush();
      if (!closing && (name == "script" || name == "style" || name == "head")) {
        // A self-closed "<script/>" has no contents, so nothing is skipped.
        if (tag.empty() || tag.back() != '/') skip = name;
        continue;
      }
      if (name == "a") {
        if (!closing) {
          // Only the text after the name is searched, and it begins with the blank, so Attribute's
          // start check accepts the first attribute.
          link = Attribute(tag.substr(name_end), "href");
        } else if (!link.empty()) {
          // "<a href="mailto:x@y">Mail</a>" gives "Mail <x@y>".
          if (link.rfind("mailto:", 0) == 0) link.erase(0, 7);
          sink.Text(" <" + link + ">");
          link.clear();
        }
        continue;
      }
      if (name == "img" && !closing) {
        std::string alt = Attribute(tag.substr(name_end), "alt");
        if (!alt.empty()) sink.Text("[" + alt + "]");
        continue;
      }
      // pre switches the mode and then falls through to IsBlock, so it also leaves an empty line
      // around itself.
      if (name == "pre") pre = !closing;
      if (name == "td" || name == "th") {
        // Cells are separated by a space; rows end lines through tr in IsBlock.
        if (closing) sink.Text(" ");
        continue;
      }
      if (name == "li" && !closing) {
        // An opening li starts a new line with a bullet; the closing tag falls through to IsBlock
        // and ends the line.
        sink.LineEnd(false);
        sink.Text("* ");
        continue;
      }
      // Paragraph-level elements leave an empty line; the other block elements end only the line.
      if (IsBlock(name)) sink.LineEnd(name == "p" || name == "blockquote" || name == "table" || name == "h1" ||
                                      name == "h2" || name == "h3" || name == "pre" || name == "title");
      continue;
    }
    // Text inside a skipped element is dropped byte by byte.
    if (!skip.empty()) {
      ++i;
      continue;
    }
    if (c == '&') {
      std::string decoded;
      size_t taken = DecodeReference(html, i, &decoded);
      if (taken > 0) {
        // A decoded no-break space becomes a plain blank, so the sink can collapse it with its
        // neighbours.
        run += decoded == "\xC2\xA0" ? " " : decoded;
        i += taken;
        continue;
      }
    }
    // An '&' that starts no known reference is kept literally.
    run.push_back(c);
    ++i;
  }
  flush();
  return sink.Take();
}

}  // namespace corvane
