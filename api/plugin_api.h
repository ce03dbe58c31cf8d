/*
 * The plugin interface of the Corvane host: the records, constants and service
 * signatures that a host hands a plugin and the entry points a plugin exports.
 *
 * Header-only and C-compatible. Texts crossing this boundary are terminated byte
 * strings in the console code page the host names in the startup record (UTF-8 or
 * CP866); file paths are in the file system's encoding, UTF-8, whatever that page.
 * Record sizes are those of this build: a host fills StructSize with sizeof of the
 * record it passes.
 */
#ifndef CORVANE_API_PLUGIN_API_H
#define CORVANE_API_PLUGIN_API_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void *HANDLE;
#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

/* Capacities of texts inside records. */
#define CORVANE_MAX_PATH 260         /* cFileName, CurDir */
#define CORVANE_MODULE_NAME_SIZE 1024 /* ModuleName: an absolute path on this system */
#define CORVANE_DEST_PATH_SIZE 1024  /* the destination buffer handed to GetFiles */

/* ---- File data ---------------------------------------------------------- */

/* 100 ns units since 1601-01-01 UTC, split in two 32-bit halves. */
typedef struct FILETIME {
  uint32_t dwLowDateTime;
  uint32_t dwHighDateTime;
} FILETIME;

#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u

typedef struct PluginFindData {
  uint32_t dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  uint32_t nFileSizeHigh;
  uint32_t nFileSizeLow;
  char cFileName[CORVANE_MAX_PATH];
  char cAlternateFileName[14];
} PluginFindData;

/* PluginPanelItem.Flags */
#define PPIF_PROCESSDESCR 0x80000000u
#define PPIF_SELECTED 0x40000000u
#define PPIF_USERDATA 0x20000000u

typedef struct PluginPanelItem {
  PluginFindData FindData;
  uint32_t PackSizeHigh;
  uint32_t PackSize;
  uint32_t Flags;
  uint32_t NumberOfLinks;
  char *Description;
  char *Owner;
  char **CustomColumnData; /* owned by whoever built the item */
  int CustomColumnNumber;
  intptr_t UserData;
  uint32_t CRC32;
} PluginPanelItem;

/* ---- Menus, dialogs, messages ------------------------------------------- */

#define FMENU_SHOWAMPERSAND 0x0001
#define FMENU_WRAPMODE 0x0002
#define FMENU_AUTOHIGHLIGHT 0x0004
#define FMENU_REVERSEAUTOHIGHLIGHT 0x0008

typedef struct FarMenuItem {
  char Text[128];
  int Selected;
  int Checked;
  int Separator;
} FarMenuItem;

#define FMSG_WARNING 0x0001
#define FMSG_ERRORTYPE 0x0002
#define FMSG_KEEPBACKGROUND 0x0004
#define FMSG_DOWN 0x0008
#define FMSG_LEFTALIGN 0x0010

/* Dialog item types. */
enum {
  DI_TEXT = 0,
  DI_VTEXT = 1,
  DI_SINGLEBOX = 2,
  DI_DOUBLEBOX = 3,
  DI_EDIT = 4,
  DI_PSWEDIT = 5,
  DI_FIXEDIT = 6,
  DI_BUTTON = 7,
  DI_CHECKBOX = 8,
  DI_RADIOBUTTON = 9
};

/* Dialog item flags. */
#define DIF_COLORMASK 0x000000FFu
#define DIF_SETCOLOR 0x00000100u
#define DIF_BOXCOLOR 0x00000200u
#define DIF_GROUP 0x00000400u
#define DIF_LEFTTEXT 0x00000800u
#define DIF_MOVESELECT 0x00001000u
#define DIF_SHOWAMPERSAND 0x00002000u
#define DIF_CENTERGROUP 0x00004000u
#define DIF_NOBRACKETS 0x00008000u
#define DIF_SEPARATOR 0x00010000u
#define DIF_EDITOR 0x00020000u
#define DIF_HISTORY 0x00040000u

typedef struct FarDialogItem {
  int Type;
  int X1, Y1, X2, Y2;
  int Focus;
  union {
    int Selected;           /* check and radio state */
    const char *History;    /* history name of an edit with DIF_HISTORY */
    const char *Mask;
    intptr_t Reserved;
  } Param;
  uint32_t Flags;
  int DefaultButton;
  char Data[512];
} FarDialogItem;

/* ---- Panels ------------------------------------------------------------- */

/* Operation modes passed to entry points. */
#define OPM_SILENT 0x0001
#define OPM_FIND 0x0002
#define OPM_VIEW 0x0004
#define OPM_EDIT 0x0008
#define OPM_TOPLEVEL 0x0010
#define OPM_DESCR 0x0020

/* Control commands. */
enum {
  FCTL_CLOSEPLUGIN = 0,
  FCTL_GETPANELINFO = 1,
  FCTL_GETANOTHERPANELINFO = 2,
  FCTL_UPDATEPANEL = 3,
  FCTL_UPDATEANOTHERPANEL = 4,
  FCTL_REDRAWPANEL = 5,
  FCTL_REDRAWANOTHERPANEL = 6,
  FCTL_SETSELECTION = 10,
  FCTL_SETVIEWMODE = 12
};

#define PTYPE_FILEPANEL 0

typedef struct PanelInfo {
  int PanelType;
  int Plugin;
  PluginPanelItem *PanelItems;   /* valid until the next Control call */
  int ItemsNumber;
  PluginPanelItem *SelectedItems;
  int SelectedItemsNumber;
  int CurrentItem;
  int TopPanelItem;
  int Visible;
  int Focus;
  int ViewMode;
  char CurDir[CORVANE_MAX_PATH];
  int SortMode;
  uint32_t Flags;
} PanelInfo;

/* OpenPluginInfo.Flags */
#define OPIF_USEFILTER 0x0001
#define OPIF_USESORTGROUPS 0x0002
#define OPIF_USEHIGHLIGHTING 0x0004
#define OPIF_ADDDOTS 0x0008
#define OPIF_RAWSELECTION 0x0010
#define OPIF_REALNAMES 0x0020
#define OPIF_SHOWNAMESONLY 0x0040
#define OPIF_SHOWRIGHTALIGNNAMES 0x0080
#define OPIF_SHOWPRESERVECASE 0x0100

/* Sort modes. */
enum { SM_DEFAULT = 0, SM_UNSORTED = 1, SM_NAME = 2, SM_EXT = 3, SM_MTIME = 4, SM_SIZE = 8 };

typedef struct PanelMode {
  const char *ColumnTypes;
  const char *ColumnWidths;
  const char *const *ColumnTitles; /* as many as columns, or none */
  int FullScreen;
  int DetailedStatus;
  int AlignExtensions;
  int CaseConversion;
  const char *StatusColumnTypes;
  const char *StatusColumnWidths;
} PanelMode;

/* Key bar labels: a null entry keeps the host's own label, an empty one hides it. */
typedef struct KeyBarTitles {
  const char *Titles[12];
  const char *CtrlTitles[12];
  const char *AltTitles[12];
  const char *ShiftTitles[12];
  const char *CtrlShiftTitles[12];
  const char *AltShiftTitles[12];
  const char *CtrlAltTitles[12];
} KeyBarTitles;

typedef struct InfoPanelLine {
  char Text[80];
  char Data[80];
  int Separator;
} InfoPanelLine;

typedef struct OpenPluginInfo {
  int StructSize;
  uint32_t Flags;
  const char *HostFile;
  const char *CurDir;
  const char *Format;
  const char *PanelTitle;
  const InfoPanelLine *InfoLines;
  int InfoLinesNumber;
  const char *const *DescrFiles;
  int DescrFilesNumber;
  const PanelMode *PanelModesArray;
  int PanelModesNumber;
  int StartPanelMode; /* a digit character, or 0 for the host's choice */
  int StartSortMode;
  int StartSortOrder;
  const KeyBarTitles *KeyBar;
  const char *ShortcutData;
} OpenPluginInfo;

/* ---- Plugin information ------------------------------------------------- */

#define PF_PRELOAD 0x0001
#define PF_DISABLEPANELS 0x0002
#define PF_EDITOR 0x0004
#define PF_VIEWER 0x0008

typedef struct PluginInfo {
  int StructSize;
  uint32_t Flags;
  const char *const *DiskMenuStrings;
  const int *DiskMenuNumbers;
  int DiskMenuStringsNumber;
  const char *const *PluginMenuStrings;
  int PluginMenuStringsNumber;
  const char *const *PluginConfigStrings;
  int PluginConfigStringsNumber;
  const char *CommandPrefix;
} PluginInfo;

/* OpenPlugin's OpenFrom. */
enum {
  OPEN_DISKMENU = 0,
  OPEN_PLUGINSMENU = 1,
  OPEN_FINDLIST = 2,
  OPEN_SHORTCUT = 3,
  OPEN_COMMANDLINE = 4,
  OPEN_EDITOR = 5,
  OPEN_VIEWER = 6
};

/* ProcessEvent events. */
enum { FE_CHANGEVIEWMODE = 0, FE_REDRAW = 1, FE_IDLE = 2, FE_CLOSE = 3, FE_BREAK = 4, FE_COMMAND = 5 };

/* ProcessKey control states, compared as a whole. */
#define PKF_CONTROL 0x0001
#define PKF_ALT 0x0002
#define PKF_SHIFT 0x0004
#define PKF_PREPROCESS 0x00080000

/* Key codes. */
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B

/* ---- Viewer and editor -------------------------------------------------- */

#define VF_NONMODAL 0x0001
#define EF_NONMODAL 0x0001

/* EditorControl commands. */
enum {
  ECTL_GETSTRING = 0,
  ECTL_SETSTRING = 1,
  ECTL_INSERTSTRING = 2,
  ECTL_DELETESTRING = 3,
  ECTL_DELETECHAR = 4,
  ECTL_INSERTTEXT = 5,
  ECTL_GETINFO = 6,
  ECTL_SETPOSITION = 7
};

typedef struct EditorGetString {
  int StringNumber; /* -1 for the line under the cursor */
  const char *StringText;
  const char *StringEOL;
  int StringLength;
  int SelStart;
  int SelEnd;
} EditorGetString;

typedef struct EditorSetString {
  int StringNumber; /* -1 for the line under the cursor */
  const char *StringText;
  const char *StringEOL; /* null or empty keeps the line's own line end */
  int StringLength;
} EditorSetString;

typedef struct EditorSetPosition {
  int CurLine;
  int CurPos;
  int CurTabPos;
  int TopScreenLine;
  int LeftPos;
  int Overtype; /* -1 leaves a field unchanged */
} EditorSetPosition;

typedef struct EditorInfo {
  int EditorID;
  const char *FileName;
  int WindowSizeX;
  int WindowSizeY;
  int TotalLines;
  int CurLine;
  int CurPos;
  int CurTabPos;
  int TopScreenLine;
  int LeftPos;
  int Overtype;
  int BlockType;
  int BlockStartLine;
  int AnsiMode;
  int TableNum;
  uint32_t Options;
  int TabSize;
} EditorInfo;

/* ---- Character tables --------------------------------------------------- */

#define FCT_DETECT 0x40000000

typedef struct CharTableSet {
  unsigned char DecodeTable[256]; /* table's byte to console byte */
  unsigned char EncodeTable[256]; /* console byte to table's byte */
  unsigned char UpperTable[256];
  unsigned char LowerTable[256];
  char TableName[128];
} CharTableSet;

/* ---- The startup record ------------------------------------------------- */

typedef int (*FARAPIMENU)(int PluginNumber, int X, int Y, int MaxHeight, uint32_t Flags,
                          const char *Title, const char *Bottom, const char *HelpTopic,
                          const int *BreakKeys, int *BreakCode, const FarMenuItem *Item,
                          int ItemsNumber);
typedef int (*FARAPIDIALOG)(int PluginNumber, int X1, int Y1, int X2, int Y2,
                            const char *HelpTopic, FarDialogItem *Item, int ItemsNumber);
typedef int (*FARAPIMESSAGE)(int PluginNumber, uint32_t Flags, const char *HelpTopic,
                             const char *const *Items, int ItemsNumber, int ButtonsNumber);
typedef const char *(*FARAPIGETMSG)(int PluginNumber, int MsgId);
typedef int (*FARAPICONTROL)(HANDLE hPlugin, int Command, void *Param);
typedef HANDLE (*FARAPISAVESCREEN)(int X1, int Y1, int X2, int Y2);
typedef void (*FARAPIRESTORESCREEN)(HANDLE hScreen);
typedef int (*FARAPIVIEWER)(const char *FileName, const char *Title, int X1, int Y1, int X2,
                            int Y2, uint32_t Flags);
typedef int (*FARAPIEDITOR)(const char *FileName, const char *Title, int X1, int Y1, int X2,
                            int Y2, uint32_t Flags, int StartLine, int StartChar);
typedef int (*FARAPICHARTABLE)(int Command, char *Buffer, int BufferSize);
typedef int (*FARAPIEDITORCONTROL)(int Command, void *Param);
/* Shows a fatal error: written to stderr at once and shown by the host as a modal box
   once the running entry point has returned, whatever state the plugin is in. */
typedef void (*FARAPISHOWFATALERROR)(const char *Title, const char *Text);

typedef struct PluginStartupInfo {
  int StructSize;
  char ModuleName[CORVANE_MODULE_NAME_SIZE];
  int ModuleNumber;
  const char *RootKey; /* registry key path of the host, below HKEY_CURRENT_USER */
  FARAPIMENU Menu;
  FARAPIDIALOG Dialog;
  FARAPIMESSAGE Message;
  FARAPIGETMSG GetMsg;
  FARAPICONTROL Control;
  FARAPISAVESCREEN SaveScreen;
  FARAPIRESTORESCREEN RestoreScreen;
  FARAPIVIEWER Viewer;
  FARAPIEDITOR Editor;
  FARAPICHARTABLE CharTable;
  FARAPIEDITORCONTROL EditorControl;
  FARAPISHOWFATALERROR ShowFatalError;
  /* Added later: a record that ends before this field comes from a host that spoke
     CP866. CORVANE_CODE_PAGE_UTF8 or CORVANE_CODE_PAGE_CP866. */
  int ConsoleCodePage;
} PluginStartupInfo;

#define CORVANE_CODE_PAGE_UTF8 65001
#define CORVANE_CODE_PAGE_CP866 866

/* ---- Entry points a plugin exports -------------------------------------- */

#define CORVANE_EXPORT __attribute__((visibility("default")))

typedef void (*PFN_SetStartupInfo)(const PluginStartupInfo *Info);
typedef void (*PFN_GetPluginInfo)(PluginInfo *Info);
typedef HANDLE (*PFN_OpenPlugin)(int OpenFrom, intptr_t Item);
typedef void (*PFN_ClosePlugin)(HANDLE hPlugin);
typedef int (*PFN_GetFindData)(HANDLE hPlugin, PluginPanelItem **pPanelItem, int *pItemsNumber,
                               int OpMode);
typedef void (*PFN_FreeFindData)(HANDLE hPlugin, PluginPanelItem *PanelItem, int ItemsNumber);
typedef void (*PFN_GetOpenPluginInfo)(HANDLE hPlugin, OpenPluginInfo *Info);
typedef int (*PFN_SetDirectory)(HANDLE hPlugin, const char *Dir, int OpMode);
typedef int (*PFN_DeleteFiles)(HANDLE hPlugin, PluginPanelItem *PanelItem, int ItemsNumber,
                               int OpMode);
typedef int (*PFN_ProcessKey)(HANDLE hPlugin, int Key, unsigned int ControlState);
/* DestPath holds CORVANE_DEST_PATH_SIZE bytes; the plugin may write the path it used. */
typedef int (*PFN_GetFiles)(HANDLE hPlugin, PluginPanelItem *PanelItem, int ItemsNumber,
                            int Move, char *DestPath, int OpMode);
typedef int (*PFN_PutFiles)(HANDLE hPlugin, PluginPanelItem *PanelItem, int ItemsNumber,
                            int Move, int OpMode);
typedef int (*PFN_ProcessEvent)(HANDLE hPlugin, int Event, void *Param);
typedef int (*PFN_Configure)(int ItemNumber);

#ifdef __cplusplus
}
#endif

#endif /* CORVANE_API_PLUGIN_API_H */
