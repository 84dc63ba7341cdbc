#pragma once
// Command ids of menus, accelerators, toolbar and context menu. They are the
// ids the resource table and every command handler share.

namespace tessaro::cmd {

constexpr int kFileNew = 57600;
constexpr int kFileOpen = 57601;
constexpr int kFileSave = 57603;
constexpr int kFilePrintSetup = 57606;
constexpr int kFilePrint = 57607;
constexpr int kFilePrintDirect = 57608;
constexpr int kFilePrintPreview = 57609;
constexpr int kFileMru = 57616;
constexpr int kEditCopy = 57634;
constexpr int kEditCut = 57635;
constexpr int kEditPaste = 57637;
constexpr int kEditUndo = 57643;
constexpr int kAppAbout = 57664;
constexpr int kAppExit = 57665;
constexpr int kNextPane = 57680;
constexpr int kPrevPane = 57681;
constexpr int kViewToolbar = 59392;
constexpr int kViewStatusBar = 59393;

constexpr int kViewFullText = 32774;
constexpr int kViewShortText = 32775;
constexpr int kViewSearchTitle = 32776;
constexpr int kViewQuantityLines = 32778;
constexpr int kViewUnitColumn = 32779;
constexpr int kViewHierarchy = 32780;
constexpr int kShowTotals = 32781;
constexpr int kView60CharText = 32782;
constexpr int kOpenHierarchyFile = 32783;
constexpr int kChangeFont = 32784;
constexpr int kViewGreyInput = 32785;
constexpr int kSendMail = 32786;

} // namespace tessaro::cmd
