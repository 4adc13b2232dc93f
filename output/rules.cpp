/*
 * Works out the sizes, steps, names and refusals that the report windows act on, from plain
 * arguments and constant tables. The functions keep no changing state, so they can be called in
 * any order and repeated freely. An empty optional has to be read by function: from a zoom or page
 * step it means stay put, from pauseSeconds a bad entry, but from the two checks that return a
 * Refusal it means the command may go on.
 */
#include "output/rules.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>

#include "platform/db/text.h"

namespace tavo::output {

int unitsToPixelsX(int units) { return units / 4; }
// Both directions cut the fraction off, so a round trip can lose a little: 100 units give 26
// pixels, and 26 pixels give back 96 units.
int unitsToPixelsY(int units) { return units * 7 / 26; }
int pixelsToUnitsX(int pixels) { return pixels * 4; }
int pixelsToUnitsY(int pixels) { return pixels * 26 / 7; }

// All lengths are in one unit, and the caller must set the screen size because its default is 0.
// With columns ending at 3000 and dwX 46, wantW is 3000 + 46 + 78 + 25 = 3149. On a screen 4000
// wide the control gets 3149, the window 46 + 3149 + 75 = 3270, and winX is 365.
Fit sizeToDw(const FitInput& in) {
    constexpr int kVScroll = 78, kHScroll = 69, kMargin = 25, kFrameX = 75, kFrameY = 350, kRows = 5;
    int maxX = 0;
    // The rightmost edge counts, not the last column's, so the columns may come in any order; with
    // no columns maxX stays 0 and the minimum width decides.
    for (const auto& [x, w] : in.report.columns) maxX = std::max(maxX, x + w);
    const ReportExtent& r = in.report;
    const int maxY = r.summary + kRows * r.detail + r.header + r.footer;
    const int wantW = std::max(maxX + in.dwX + kVScroll + kMargin, in.minWidth);
    const int wantH = std::max(maxY + in.dwY + kHScroll + kMargin, in.minHeight);
    Fit f;
    // At the screen limit the window takes the full width and the control gives up the frame
    // allowance: on 4000 it gets 3925. Height follows the same pattern with its own allowance.
    if (wantW >= in.screenWidth) {
        f.dwWidth = in.screenWidth - kFrameX;
        f.winWidth = in.screenWidth;
    } else {
        f.dwWidth = wantW;
        f.winWidth = in.dwX + f.dwWidth + kFrameX;
    }
    if (wantH >= in.screenHeight) {
        f.dwHeight = in.screenHeight - kFrameY;
        f.winHeight = in.screenHeight;
    } else {
        f.dwHeight = wantH;
        f.winHeight = in.dwY + f.dwHeight + kFrameY;
    }
    f.winX = (in.screenWidth - f.winWidth) / 2;
    f.winY = (in.screenHeight - f.winHeight) / 2;
    return f;
}

int zoomIn(int percent) { return percent + 10; }
// The test keeps the result at 1 or more: 11 gives 1, while 10 gives no step.
std::optional<int> zoomOut(int percent) {
    if (percent > 10) return percent - 10;
    return std::nullopt;
}
bool zoomApplies(int percent) { return percent >= 1 && percent <= 1000; }

std::optional<int> nextPage(int shown, int pageCount) {
    if (shown < pageCount) return shown + 1;
    return std::nullopt;
}
std::optional<int> priorPage(int shown) {
    if (shown > 1) return shown - 1;
    return std::nullopt;
}

// Blanks may stand on both sides and one sign before the digits: " -12 " gives -12, "12a" gives 0.
int integerOf(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool neg = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) neg = text[i++] == '-';
    long long v = 0;
    const size_t start = i;
    // The bound stops the loop once v has nine significant digits, so the result fits an int; a
    // further digit is left unread and turns the whole text into 0.
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && v < 100000000)
        v = v * 10 + (text[i++] - '0');
    while (i < text.size() && text[i] == ' ') ++i;
    if (i == start || i != text.size()) return 0;
    return static_cast<int>(neg ? -v : v);
}

const std::vector<DefaultName>& defaultReportNames() {
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    // The numbers have gaps, and no name is longer than eight characters.
    static const std::vector<DefaultName> names = {
        {1, "DistList"},  {2, "BlkList"},   {3, "DistSumm"},  {4, "Indicat1"},  {5, "Indicat2"},  {6, "Indicat3"},
        {10, "TchPro1"},  {11, "TchPro2"},  {12, "FTchPro1"}, {13, "FTchPro2"}, {14, "SchByTch"}, {15, "TchPro3"},
        {16, "FTchPro3"}, {21, "En1AgAll"}, {22, "En1AgSC"},  {23, "En1AgST"},  {24, "PEn1AgAl"}, {25, "PEn1AgSC"},
        {26, "PEn1AgST"}, {27, "ClsEnSum"}, {35, "SchBldMg"}, {36, "SchBldAg"}, {41, "PdsByCls"}, {42, "SchByMgt"},
        {43, "SchByEnr"}, {44, "SchSzMgt"}, {45, "STxtBook"}, {46, "CndClMgt"}, {51, "TBEdu"},    {52, "TDBEdu"},
        {53, "TTchPro"},  {54, "TDTchPro"}, {55, "TCndClas"}, {56, "TDCndCls"}, {61, "TGER"},     {62, "TDGER"},
        {63, "TNER"},     {64, "TDNER"},    {65, "TEnrlPro"}, {66, "TClsEnAl"}, {67, "TClsEnSC"}, {68, "TClsEnST"},
        {69, "TSchEnrl"}, {70, "TDSchEnr"}, {71, "TTxtBook"}, {72, "TDTxtBok"}, {73, "TRptRate"}, {74, "TDrpRate"},
    };
    return names;
}

std::string defaultReportName(long long reportNumber) {
    for (const DefaultName& d : defaultReportNames())
        if (d.number == reportNumber) return d.name;
    return {};
}

// The code must stay in front: cardPattern and leadingDigit read their value from the start of an
// item.
std::string placeItem(const std::string& code, const std::string& name) { return code + " - " + name; }

// Only one digit is read, so "12 - X" would give 1.
int leadingDigit(const std::string& item) {
    if (item.empty() || !std::isdigit(static_cast<unsigned char>(item[0]))) return 0;
    return item[0] - '0';
}

const char* const kAllBlocksCode = "000000";

std::string cardPattern(const std::string& blockItem, const std::string& listedDistrict) {
    // The first six characters are the code: "280101 - North" gives "280101". For "000000 - All"
    // with district "2801" the result is "2801%", and without a district it is empty, just as when
    // no block is chosen.
    const std::string code = text::trim(blockItem).substr(0, 6);
    if (code.empty()) return {};
    if (code == kAllBlocksCode) return listedDistrict.empty() ? std::string() : listedDistrict + "%";
    return code;
}

std::string noPlacesText(const std::string& year) {
    return "Possible reasons :\r"
           "1. No schools are initialized before/upto \"" + year + "\".\r"
           "2. No Villages/Schools are initialized in this block.\r"
           "\r"
           "Possible solutions :\r"
           "1. Change the Academic Year.\r"
           "2. Initialize Villages/Schools in this Block.";
}

const char* const kViewlogDefaultName = "C:\\Type New File Name Here.Sql";
const char* const kViewlogEmptyName = "C:\\MySql.Txt";

std::string viewlogSaveName(const std::string& edit) {
    const std::string t = text::trim(edit);
    return t.empty() ? kViewlogEmptyName : t;
}

const char* const kPauseMessage = " Enter the delay(in secs) as a whole number between 0 and 30";

std::optional<int> pauseSeconds(const std::string& text) {
    const std::string t = text::trim(text);
    // The length limit keeps stoi within range, and it counts leading zeros: " 07 " gives 7, but
    // "007" is refused.
    if (t.empty() || t.size() > 2) return std::nullopt;
    for (char c : t)
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    const int v = std::stoi(t);
    if (v > 30) return std::nullopt;
    return v;
}

std::optional<Refusal> yearAndCompileCheck(int tab, const std::optional<std::string>& isyear,
                                           const std::optional<long long>& tchkbit) {
    const std::string year = text::trim(isyear.value_or(""));
    if (tab == 1 && year.empty()) return Refusal{"Warning...", "Report Year not selected.", "ddlb_year"};
    // A failed count refuses just like a count above zero; only a known 0 passes.
    if (!tchkbit || *tchkbit != 0)
        return Refusal{"R e p o r t s",
                       "Data has been modified for the year " + year +
                           " after the last compilation.\rData must be re-compiled before previewing the reports !",
                       ""};
    return std::nullopt;
}

std::optional<Refusal> formatCheck(bool saving, int tpos, bool supported, const std::string& modname) {
    if (!saving) return std::nullopt;
    // Positions run from 1 to 19, so 0 or a negative position for no choice is refused here,
    // before `supported` is looked at.
    if (tpos < 1 || tpos > 19) return Refusal{modname, "Please select an appropriate format", "ddlb_saveas"};
    if (!supported)
        return Refusal{modname, "This format is not supported: no library of today writes it, so nothing would be "
                                "saved. Please select an appropriate format",
                       "ddlb_saveas"};
    return std::nullopt;
}

namespace {
bool oneOf(int code, std::initializer_list<int> set) {
    for (int c : set)
        if (c == code) return true;
    return false;
}
}  // namespace

bool LevelCodes::statePhaseless(int code) { return oneOf(code, {24, 11, 45}); }
bool LevelCodes::districtListed(int code) { return oneOf(code, {24, 11, 45, 41, 33, 34, 37}); }
// 4, 38 and 46 belong here but are ruled out by blockTaken or blockRefilled, so runTakesBlock
// holds for 24, 11, 45, 41 and 37. A code added here joins that run unless one of those two
// excludes it.
bool LevelCodes::blockListed(int code) { return oneOf(code, {24, 4, 11, 45, 41, 37, 38, 46}); }

}  // namespace tavo::output
