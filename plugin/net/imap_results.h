// The results of the IMAP4 session's commands, as numbers.
#pragma once

namespace corvane {

inline constexpr int kImapOk = 0;
inline constexpr int kImapConnectionFailed = 1;  // send or receive failed, timed out, cancelled
inline constexpr int kImapNoMemory = 2;          // a buffer could not be had or grown
inline constexpr int kImapNo = 100;              // the server answered NO
inline constexpr int kImapBad = 101;             // BAD, an answer not understood, or a refused argument
inline constexpr int kImapNotImap4 = 102;        // the server offers no IMAP4 capability

}  // namespace corvane
