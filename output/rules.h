#pragma once
// The rules of the report output windows that need no display: the window-unit conversion, the
// fitting of the saved-report viewer to its report, the zoom and page steps of the print preview,
// the default report-file names of the older batch window, the place items of the option windows
// and the texts they show. The windows (w_*.cpp of this folder) are views over these.
#include <optional>
#include <string>
#include <vector>

namespace tavo::output {

// ---- window units ----
// Sizes of these windows are kept in the old toolkit's window units; one fixed conversion turns
// them into pixels and back (four units a pixel across, 26 units to 7 pixels down), the same the
// progress windows use.
int unitsToPixelsX(int units);
int unitsToPixelsY(int units);
int pixelsToUnitsX(int pixels);
int pixelsToUnitsY(int pixels);

// ---- the saved-report viewer: wf_size_to_dw ----
struct ReportExtent {
    std::vector<std::pair<int, int>> columns;  // each result column's X and width
    int summary = 0, detail = 0, header = 0, footer = 0;  // band heights
};
struct FitInput {
    ReportExtent report;
    int dwX = 46, dwY = 45;                // where the report control stands
    int minWidth = 2241, minHeight = 941;  // its designed size, taken at open
    int screenWidth = 0, screenHeight = 0;
};
struct Fit {
    int dwWidth = 0, dwHeight = 0;
    int winWidth = 0, winHeight = 0;
    int winX = 0, winY = 0;
    // Where a command button and a static text of the given height stand after the fit.
    int buttonY(int height) const { return winHeight - height - 125; }
    int textY(int height) const { return winHeight - height - 225; }
};
// Wide enough for every column, high enough for the header, footer, summary and five detail
// rows, never below the designed size nor beyond the screen, centred on the screen. Computed in
// plain ints, so a report wider than 32767 units does not wrap.
Fit sizeToDw(const FitInput& in);

// ---- the print preview ----
// The zoom buttons: in adds 10 without a ceiling; out takes 10 off while the zoom is above 10.
int zoomIn(int percent);
std::optional<int> zoomOut(int percent);
// The zoom a value of the zoom edit may apply: 1 to 1000 per cent (the engine's range); other
// values (an empty edit reads 0) apply nothing.
bool zoomApplies(int percent);
// The page buttons, bounded by the page count the preview took.
std::optional<int> nextPage(int shown, int pageCount);
std::optional<int> priorPage(int shown);
// A text of an edit as the runtime reads a number: leading blanks, digits; anything else 0.
int integerOf(const std::string& text);

// ---- the older batch print/save window ----
// The default report-file name of a report number ("DistSumm" for 3); "" for a number without
// one. 48 names over the numbers 1 to 74.
std::string defaultReportName(long long reportNumber);
struct DefaultName {
    long long number;
    const char* name;
};
const std::vector<DefaultName>& defaultReportNames();

// ---- place items ("code - name") and list values ----
std::string placeItem(const std::string& code, const std::string& name);
// The value of a fixed selector item: the integer of its first character ("0 - All" gives 0, a
// text that does not start with a digit 0).
int leadingDigit(const std::string& item);

// ---- report cards ("Print reports") ----
extern const char* const kAllBlocksCode;  // "000000"
// The block pattern a chosen block item retrieves the cards with: the block's code, or for the
// All Blocks item the district the block list was filled for followed by "%". "" when no block
// is chosen (the window then asks for one).
std::string cardPattern(const std::string& blockItem, const std::string& listedDistrict);

// ---- the village report options ----
// The no-places text of the place list (seven lines, CR-separated), naming the year chosen.
std::string noPlacesText(const std::string& year);

// ---- the SQL file viewer ----
extern const char* const kViewlogDefaultName;  // "C:\Type New File Name Here.Sql"
extern const char* const kViewlogEmptyName;    // "C:\MySql.Txt"
// The name a save writes under, from the text of the file-name edit (before path mapping).
std::string viewlogSaveName(const std::string& edit);

// ---- the batch save window ----
// The reports whose run at a level takes a place chosen in the district and block lists, by the
// level buttons' fixed code sets; the rest run over every place of the level.
struct LevelCodes {
    // State level, single-year family: the reports without the phase group.
    static bool statePhaseless(int code);  // 24, 11, 45
    // District level: the district list is filled; the phase group does not apply.
    static bool districtListed(int code);  // 24, 11, 45, 41, 33, 34, 37
    // Block level: the district list and the first district's blocks are filled.
    static bool blockListed(int code);     // 24, 4, 11, 45, 41, 37, 38, 46
    // A district chosen at block level refills the block list (not for 38 and 46) and takes its
    // first block (not for 4, whose run takes the district).
    static bool blockRefilled(int code) { return code != 38 && code != 46; }
    static bool blockTaken(int code) { return code != 4; }
    // The run takes the block chosen (the others of the block set take the district).
    static bool runTakesBlock(int code) { return blockListed(code) && blockTaken(code) && blockRefilled(code); }
};
// The pause entry: a whole number of seconds from 0 to 30, else nothing (the pause message).
std::optional<int> pauseSeconds(const std::string& text);
extern const char* const kPauseMessage;  // " Enter the delay(in secs) as a whole number between 0 and 30"
struct Refusal {
    std::string title, text;
    std::string focus;  // the control that gets the focus
};
// The Save/View command's checks before the saved values are put back: the year on the
// single-year tab (tab 1), then the compiled-data count (nullopt: the count failed, so the year
// is not verified).
std::optional<Refusal> yearAndCompileCheck(int tab, const std::optional<std::string>& isyear,
                                           const std::optional<long long>& tchkbit);
// The format check after them: only a save needs a format, and one that a library writes.
// `supported` says whether the format of the position is written by a library.
std::optional<Refusal> formatCheck(bool saving, int tpos, bool supported, const std::string& modname);

}  // namespace tavo::output
