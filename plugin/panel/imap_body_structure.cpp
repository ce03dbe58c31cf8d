/*
 * Turns an IMAP4 BODYSTRUCTURE reply into a MimePart tree. Reader walks the nested lists
 * recursively. A list whose first item is itself a list is a multipart, and any other is a single
 * part. The inner body of an attached message is read as a child. Section numbers are built on the
 * way down. parts_ counts every part read in the whole tree, so the depth and part limits stop the
 * descent. ReadBodyStructure sends the FETCH and picks the reply for the message's number.
 */
#include "plugin/panel/imap_body_structure.h"

#include <cctype>
#include <string>

#include "plugin/mime/part_parameters.h"
#include "plugin/net/imap_fetch_items.h"
#include "plugin/shell/host_ui.h"

namespace corvane {

namespace {

// "The server's description of the message's parts could not be read."
constexpr int kUnreadableStructure = 410;

std::string Lower(std::string text) {
  // The unsigned cast keeps bytes above 127 out of tolower's undefined range.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string TextOf(const ImapValue* value) {
  // NIL, a list and an absent item all read as empty text.
  if (value == nullptr || value->IsNil() || value->IsList()) return "";
  return value->text;
}

const ImapValue* Item(const ImapValue& list, size_t index) {
  // A field that a short list lacks comes back as null rather than out of range.
  return index < list.items.size() ? &list.items[index] : nullptr;
}

MimeParameters Parameters(const ImapValue* list) {
  MimeParameters parameters;
  if (list == nullptr || !list->IsList()) return parameters;
  // Keys and values alternate, and a last key without a value is dropped. Keys are lowered, values
  // are not: ("CHARSET" "UTF-8") gives charset → UTF-8.
  for (size_t i = 0; i + 1 < list->items.size(); i += 2) {
    parameters.emplace_back(Lower(TextOf(&list->items[i])), TextOf(&list->items[i + 1]));
  }
  return parameters;
}

std::string Parameter(const MimeParameters& parameters, const char* name) {
  for (const auto& [key, value] : parameters) {
    // When a name appears twice, the first one wins.
    if (key == name) return value;
  }
  return "";
}

// ("attachment" ("filename" "x")) or NIL.
void ReadDisposition(const ImapValue* value, MimePart* part, MimeParameters* parameters) {
  if (value == nullptr || !value->IsList() || value->items.empty()) return;
  // Any disposition other than attachment, inline for one, leaves attachment false.
  part->attachment = Lower(TextOf(&value->items[0])) == "attachment";
  *parameters = Parameters(Item(*value, 1));
}

class Reader {
 public:
  bool Read(const ImapValue& value, const std::string& section, int depth, MimePart* part) {
    if (!value.IsList() || value.items.empty()) return false;
    // The part is counted before its children, so the limit check for them includes it.
    ++parts_;
    part->section = section;
    if (value.items[0].IsList()) return ReadMultipart(value, section, depth, part);
    return ReadSingle(value, section, depth, part);
  }

 private:
  bool ReadMultipart(const ImapValue& value, const std::string& section, int depth, MimePart* part) {
    size_t i = 0;
    int index = 0;
    // Children come first, numbered from 1 under this section. Past a limit, the rest are stepped
    // over unread, so i still lands on the subtype. In ((…)(…) "MIXED" …), i ends at 2, giving
    // multipart/mixed.
    for (; i < value.items.size() && value.items[i].IsList(); ++i) {
      if (depth >= kMimeMaxDepth || parts_ >= kMimeMaxParts) continue;
      MimePart child;
      if (Read(value.items[i], ChildSection(section, ++index), depth + 1, &child)) {
        part->children.push_back(std::move(child));
      }
    }
    part->type = "multipart/" + Lower(TextOf(Item(value, i)));
    MimeParameters ignored;
    // The subtype is followed by its parameters, then the disposition at i + 2. The parameters are
    // not kept.
    ReadDisposition(Item(value, i + 2), part, &ignored);
    return true;
  }

  bool ReadSingle(const ImapValue& value, const std::string& section, int depth, MimePart* part) {
    const std::string type = Lower(TextOf(Item(value, 0)));
    const std::string subtype = Lower(TextOf(Item(value, 1)));
    // A missing type becomes application and a missing subtype octet-stream, each half on its own.
    part->type = (type.empty() ? "application" : type) + "/" + (subtype.empty() ? "octet-stream" : subtype);
    const MimeParameters type_parameters = Parameters(Item(value, 2));
    part->charset = Lower(Parameter(type_parameters, "charset"));
    part->encoding = Lower(TextOf(Item(value, 5)));
    // 7bit needs no decoding, so it is stored as no encoding.
    if (part->encoding == "7bit") part->encoding.clear();
    const ImapValue* octets = Item(value, 6);
    // -1 marks a size the server did not give as a number.
    part->size = octets != nullptr && octets->IsNumber() ? static_cast<long long>(octets->number) : -1;

    // What follows the common fields depends on the type: text has its line count,
    // an attached message its envelope, body and line count; the extension data
    // (MD5, then disposition) comes after those.
    size_t extension = 7;
    // For an attached message, items 7, 8 and 9 are envelope, body and line count, so the
    // extension data starts at 10. For text, item 7 is the line count, so it starts at 8. The
    // disposition follows the MD5, at extension + 1.
    if (part->IsMessage() && value.items.size() >= 10 && Item(value, 8)->IsList()) {
      const ImapValue& envelope = *Item(value, 7);
      // Item 1 of the envelope is the subject.
      if (envelope.IsList()) part->subject = DecodedHeaderText(TextOf(Item(envelope, 1)));
      if (depth < kMimeMaxDepth && parts_ < kMimeMaxParts) {
        const ImapValue& inner = *Item(value, 8);
        const bool multipart = inner.IsList() && !inner.items.empty() && inner.items[0].IsList();
        MimePart body;
        // A multipart inner body shares this part's section, so its children are numbered directly
        // under it. A single inner body becomes child section 1 of this one.
        if (Read(inner, multipart ? section : ChildSection(section, 1), depth + 1, &body)) {
          part->children.push_back(std::move(body));
        }
      }
      extension = 10;
    } else if (type == "text") {
      extension = 8;
    }
    MimeParameters disposition;
    ReadDisposition(Item(value, extension + 1), part, &disposition);
    part->file_name = FileNameOf(disposition, type_parameters);
    return true;
  }

  int parts_ = 0;
};

}  // namespace

bool BodyFromStructure(const ImapValue& structure, MimePart* body) {
  *body = MimePart();
  if (!structure.IsList() || structure.items.empty()) return false;
  const bool multipart = structure.items[0].IsList();
  Reader reader;
  // The body of a single-part message is section "1". The top of a multipart has the empty
  // section, and its children are numbered from it.
  return reader.Read(structure, multipart ? "" : "1", 0, body);
}

std::string ReadBodyStructure(IMAP* imap, int number, MimePart* body) {
  if (imap->Fetch(number, "BODYSTRUCTURE", 0, 0, nullptr) != kImapOk) return imap->LastError().c_str();
  for (const ImapResponse& response : imap->Responses()) {
    // Only FETCH responses for this message number count; other responses in the list are passed
    // over.
    if (!response.IsNumbered("FETCH") || response.values.empty() || response.values[0].number != static_cast<uint64_t>(number)) {
      continue;
    }
    const ImapValue* structure = FetchItem(response, "BODYSTRUCTURE");
    // The first structure that can be read wins. If there is none, the unreadable-structure
    // message is returned.
    if (structure != nullptr && BodyFromStructure(*structure, body)) return std::string();
  }
  return Msg(kUnreadableStructure);
}

}  // namespace corvane
