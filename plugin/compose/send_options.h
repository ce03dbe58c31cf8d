// The send options dialogs: recipients, subject, content kind and character sets of
// a message before it is sent. With the UseCCFields setting both also ask for copy
// and blind copy recipients. Each "(?)" button opens the address book for the field
// beside it.
#pragma once

#include "plugin/compose/outgoing_message.h"

namespace corvane {

class SendContext;

// The full dialog for one source (`source_name` null: the editor's file). The
// all-files button is offered with `offer_all`, the analyse-each button as well with
// `offer_analyse_each`. 0 to send (the choices stored in the record; the extra
// buttons set SameForAll, and AnalyseEach), -1 when the chosen target set is unknown
// or has no table (message 104 shown), otherwise the host's dialog result.
int SendOptions(SendContext* sending, OutgoingMessage* message, const char* source_name, bool offer_all,
                bool offer_analyse_each);

// The dialog for one message with all files attached: recipients, subject and target
// set. 0 to send, otherwise the host's dialog result.
int ShortSendOptions(SendContext* sending, OutgoingMessage* message);

}  // namespace corvane
