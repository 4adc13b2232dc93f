// The management and school-category code tables. Id 0 carries the caption for "all", which the
// report headings show when no single code is chosen. The building's code tables (water, boundary
// wall, status) and the media of instruction have no such row.
#include <string>

#include "census/tables.h"
#include "platform/db/transaction.h"

namespace tavo::census {

const std::vector<Code>& managementCodes() {
    static const std::vector<Code> codes = {
        {0, "All Managements"},
        {1, "Department of Education"},
        {2, "Tribal/Social Welfare Department"},
        {3, "Local Body"},
        {4, "Private Aided"},
        {5, "Private Unaided"},
        {6, "Others"},
        {7, "Central Government"},
        {8, "Unrecognised"},
        {9, "No Response"},
    };
    return codes;
}

const std::vector<Code>& categoryCodes() {
    static const std::vector<Code> codes = {
        {0, "All Categories"},
        {1, "Primary only"},
        {2, "Primary with Upper Primary"},
        {3, "Primary with Upper Primary and Secondary/Higher Secondary"},
        {4, "Upper Primary only"},
        {5, "Upper Primary with Secondary/Higher Secondary"},
        {6, "Primary with Upper Primary and Secondary"},
        {7, "Upper Primary with Secondary"},
        {9, "No Response"},
    };
    return codes;
}

const std::vector<Code>& waterCodes() {
    static const std::vector<Code> codes = {
        {1, "Hand Pump"}, {2, "Well"}, {3, "Tap Water"}, {4, "Others"}, {5, "None"}, {9, "No Response"},
    };
    return codes;
}

const std::vector<Code>& boundaryWallCodes() {
    static const std::vector<Code> codes = {
        {1, "Pucca"}, {2, "Pucca but Broken"}, {3, "Hedges"}, {4, "Barbed Wire Fencing"}, {5, "None"},
        {9, "No Response"},
    };
    return codes;
}

const std::vector<Code>& buildingStatusCodes() {
    static const std::vector<Code> codes = {
        {1, "Private"}, {2, "Rented"}, {3, "Government"}, {4, "Government School in a Rent Free Building"},
        {5, "No Building"}, {9, "No Response"},
    };
    return codes;
}

// The media of instruction as the layouts label a stored medium code (the census holds the codes
// only, no table of their texts); the layout kit reads them through `tavo_leaves codes`.
const std::vector<Code>& mediumCodes() {
    static const std::vector<Code> codes = {
        {1, "Assamese"}, {2, "Bengali"},   {3, "Gujarati"}, {4, "Hindi"},    {5, "Kannada"}, {6, "Kashmiri"},
        {7, "konkani"},  {8, "Malayalam"}, {9, "Manipuri"}, {10, "Marathi"}, {11, "Nepali"}, {12, "Oriya"},
        {13, "Punjabi"}, {14, "Sanskrit"}, {15, "Sindhi"},  {16, "Tamil"},   {17, "Telugu"}, {18, "Urdu"},
        {19, "English"}, {20, "Bodo"},     {21, "Mising"},  {22, "Dogri"},   {23, "Khasi"},  {24, "Garo"},
        {25, "Mizo"},    {26, "Bhutia"},   {27, "Lepcha"},  {28, "Limboo"},  {29, "French"}, {98, "No response"},
        {99, "others"},
    };
    return codes;
}

static int fill(db::Transaction& tr, const std::string& table, const std::string& id, const std::string& desc,
                const std::vector<Code>& codes) {
    for (const auto& c : codes) {
        std::int64_t n = 0;
        if (tr.selectInto("SELECT COUNT(*) FROM " + table + " WHERE " + id + " = ?", {c.id}, {&n}) != 0)
            return tr.SQLCode;
        if (n > 0) continue;
        if (tr.execute("INSERT INTO " + table + " (" + id + ", " + desc + ") VALUES (?, ?)", {c.id, c.text}) != 0)
            return tr.SQLCode;
    }
    return 0;
}

int fillCodeTables(db::Transaction& tr) {
    if (int rc = fill(tr, "KARVO_SchMgt", "SchMgt_Id", "SchMgt_Desc", managementCodes()); rc != 0) return rc;
    if (int rc = fill(tr, "KARVO_Water", "Water_Id", "Water_Desc", waterCodes()); rc != 0) return rc;
    if (int rc = fill(tr, "KARVO_BndryWall", "BndryWall_Id", "BndryWall_Desc", boundaryWallCodes()); rc != 0) return rc;
    if (int rc = fill(tr, "KARVO_BldStatus", "BldStatus_Id", "BldStatus_Desc", buildingStatusCodes()); rc != 0)
        return rc;
    return fill(tr, "KARVO_SchCat", "SchCat_Id", "SchCat_Desc", categoryCodes());
}

}  // namespace tavo::census
