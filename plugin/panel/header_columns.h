// What the panel shows of a message's header block: sender, date and subject in the
// console code page, and the message's date as the item's file times.
#pragma once

#include <cstddef>

#include "api/plugin_api.h"
#include "plugin/config/charset_table.h"

namespace corvane {

// Capacities of the column texts a message item carries in CustomColumnData[0..2].
inline constexpr size_t kSenderColumnSize = 1001;   // C0: "From:" value
inline constexpr size_t kDateColumnSize = 81;       // C1: "Date:" value
inline constexpr size_t kSubjectColumnSize = 1001;  // C2: "Subject:" value
inline constexpr int kHeaderColumnCount = 3;

// NthToken's separator sets.
inline constexpr int kDateSeparators = 0;      // space, comma, colon, tab
inline constexpr int kSemicolonSeparator = 1;  // ";" alone
// A token holds at most 511 characters.
inline constexpr size_t kTokenSize = 512;

// The header fields FillHeaderColumns reads, as an IMAP4 HEADER.FIELDS list: a listing
// fetches these instead of the whole header.
#define HEADER_COLUMN_FIELDS "FROM DATE SUBJECT CONTENT-TYPE X-SUN-TEXT-TYPE"

// Fills C0, C1 and C2 of the item, which must point at texts of the capacities above
// (an item with fewer than three columns is left alone), and sets its three file
// times from the Date field. Encoded words are decoded; the rest is converted from the
// set that Content-Type or X-Sun-Text-Type names, else from DefaultCharset when that
// is set, through `charsets` (null: nothing is converted). A date that could be read
// is shown in C1 as this machine's local time ("Tue, 14 Mar 2023 08:05:09 +0100").
void FillHeaderColumns(const CharsetTable* charsets, const char* header_block, PluginPanelItem* item);

// Sets the item's creation, access and write times from an RFC 822 date text: the
// moment the text names in its zone (+hhmm, -hhmm, UT, GMT or a North American zone
// name; other names count as UTC), or, when it names none, the fields read as local
// time of this machine. The seconds may be left out. A text that does not form a
// valid time (no date, month unknown, year before 1601, day or hour out of range)
// gives the times 0.
void ParseMessageDate(const char* date, PluginPanelItem* item);

// Token number `index` (from 0) of the text, cut to 511 characters; empty when the
// text has fewer tokens. Separators run together: "a;;b" has the tokens a and b.
void NthToken(const char* text, int index, int separator_set, char (&token)[kTokenSize]);

}  // namespace corvane
