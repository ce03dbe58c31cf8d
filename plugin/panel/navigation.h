// Moving through the three levels of the panel, and choosing a mailbox.
#pragma once

#include "plugin/config/mailbox_account.h"

namespace corvane {

class Corvane;

// The host's SetDirectory: TRUE or FALSE. Errors are shown; OpMode only keeps the
// host's file search (OPM_FIND) out of the servers.
int SetDirectoryOf(Corvane* panel, const char* directory, int op_mode);

// Asks for the credentials of a connection when login or password are not stored; the
// answer is kept in SessionLogin and SessionPassword only. 0 to go on, -1 to give up.
int AskLogin(Corvane* panel, MailboxAccount* mailbox);

// Creates the IMAP4 session of the current mailbox, logs in and asks for the
// capabilities: 1 on success.
int ConnectImap(Corvane* panel);

// Creates the POP3 session of the current mailbox and logs in: 1 on success.
int ConnectPop3(Corvane* panel);

}  // namespace corvane
