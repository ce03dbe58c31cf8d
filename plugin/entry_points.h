// The fourteen entry points the host calls; the only symbols corvane.so exports.
#pragma once

#include "api/plugin_api.h"

extern "C" {
// Called first; it clears the break flag and takes the host's startup data.
CORVANE_EXPORT void SetStartupInfo(const PluginStartupInfo* Info);
CORVANE_EXPORT void GetPluginInfo(PluginInfo* Info);
// Gives INVALID_HANDLE_VALUE when the host is too old or the panel cannot be made, and also after
// the editor's menu has run.
CORVANE_EXPORT HANDLE OpenPlugin(int OpenFrom, intptr_t Item);
// Deletes the panel even when ending its session fails.
CORVANE_EXPORT void ClosePlugin(HANDLE hPlugin);
CORVANE_EXPORT int GetFindData(HANDLE hPlugin, PluginPanelItem** pPanelItem, int* pItemsNumber, int OpMode);
CORVANE_EXPORT void FreeFindData(HANDLE hPlugin, PluginPanelItem* PanelItem, int ItemsNumber);
CORVANE_EXPORT void GetOpenPluginInfo(HANDLE hPlugin, OpenPluginInfo* Info);
CORVANE_EXPORT int SetDirectory(HANDLE hPlugin, const char* Dir, int OpMode);
CORVANE_EXPORT int DeleteFiles(HANDLE hPlugin, PluginPanelItem* PanelItem, int ItemsNumber, int OpMode);
CORVANE_EXPORT int ProcessKey(HANDLE hPlugin, int Key, unsigned int ControlState);
// GetFiles and PutFiles give -1 when an exception is caught.
CORVANE_EXPORT int GetFiles(HANDLE hPlugin, PluginPanelItem* PanelItem, int ItemsNumber, int Move, char* DestPath,
                            int OpMode);
CORVANE_EXPORT int PutFiles(HANDLE hPlugin, PluginPanelItem* PanelItem, int ItemsNumber, int Move, int OpMode);
// Handles only FE_BREAK, and always gives FALSE.
CORVANE_EXPORT int ProcessEvent(HANDLE hPlugin, int Event, void* Param);
// Only item 0 opens the settings menu, and the result is always FALSE.
CORVANE_EXPORT int Configure(int ItemNumber);
}
