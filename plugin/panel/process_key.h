// The host's ProcessKey: the plugin's own keys at each level of the panel.
#pragma once

namespace corvane {

class Corvane;

// TRUE when the key belongs to the plugin at this level (also when its action then
// does nothing), FALSE to leave it to the host.
int ProcessKeyOf(Corvane* panel, int key, unsigned int control_state);

}  // namespace corvane
