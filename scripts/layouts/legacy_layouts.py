#!/usr/bin/env python3
# Writes the layouts of the older report set (the legacy report window w_popup: its view, its
# printing and its older numbering) into <root>/host/<name>.yaml, one per leaf of
# build/leaves/legacy.tsv, each declaring the arguments its leaf passes, in order.
#   legacy_layouts.py ROOT
# What a layout shows comes from its name: DESIGNS below gives the figures of each name (lower
# case), the leaf gives its arguments and whether it is a district or a block variant. The pages
# read the pre-designed builders' tables (KARVO_P_*) and the census; the selection arguments
# filter them, a null (or 0, or the block "00") meaning every value.
#
# A layout takes no district argument: the older census held one district, so a page covers the
# districts of the database, each block under its code. A leaf that the pre-designed viewer's
# layouts hold as it is written (Dw5_Bed) is theirs and is not written here; a name that differs
# from one of theirs only in case (Dw5_CndClass beside Dw5_cndclass) is a layout of its own.
import os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import leaves
import tabular as kit
from tabular import q, obj


# ---------------------------------------------------------------- codes and their texts

MGT = [(1, "Department of\rEducation"), (2, "Tribal / Social\rWelfare Dept."), (3, "Local\rBody"), (4, "Private\rAided"),
       (5, "Private\rUnaided"), (6, "Others"), (7, "Central\rGovernment"), (8, "Unrecog-\rnised")]
CAT = [(1, "Primary\ronly"), (2, "Primary with\rUpper Primary"), (3, "Primary to\rHigher Sec."), (4, "Upper Primary\ronly"),
       (5, "Upper Primary\rto Higher Sec."), (6, "Primary to\rSecondary"), (7, "Upper Primary\rto Secondary")]
AREA = [(1, "Rural"), (2, "Urban")]
MEDIUM = [(1, "Kannada"), (2, "English"), (3, "Urdu"), (4, "Hindi"), (5, "Marathi"), (6, "Tamil")]
CASTE = [(1, "General"), (2, "SC"), (3, "ST"), (4, "OBC")]
TCH_CAT = [(1, "Head\rMaster"), (2, "Category 2"), (3, "Category 3"), (4, "Para\rCategory 4"), (5, "Part-time\rCategory 5"),
           (6, "Para\rCategory 6"), (7, "Category 7"), (8, "Category 8")]
QUAL_ACAD = [(1, "Below\rSecondary"), (2, "Secondary"), (3, "Higher\rSecondary"), (4, "Graduate"), (5, "Post\rGraduate"),
             (6, "M.Phil /\rPh.D."), (7, "Others")]
QUAL_PROF = ["JBT / PTT", "B.Ed. or\requivalent", "M.Ed. or\requivalent", "Other\rprofessional", "None", "Pursuing\ra course",
             "Not\rrecorded"]
AGE_BANDS = ["Below 25", "25 - 34", "35 - 44", "45 - 54", "55 and\rabove", "Not\rrecorded"]
NOT_REC = "Not\rrecorded"


def pivot(col, measure, codes, other=True):
    """Columns of a measure by the codes of a column, and the rest as "Not recorded": they add up."""
    out = [(f"c{i}", h, f"SUM(CASE WHEN {col} = {c} THEN {measure} ELSE 0 END)") for i, (c, h) in enumerate(codes, 1)]
    if other:
        listed = ", ".join(str(c) for c, _ in codes)
        out.append((f"c{len(codes) + 1}", NOT_REC,
                    f"SUM(CASE WHEN {col} IS NULL OR {col} NOT IN ({listed}) THEN {measure} ELSE 0 END)"))
    return out


def sums(cols):
    return [(f"c{i}", h, f"SUM({e})") for i, (e, h) in enumerate(cols, 1)]


def classes(fmt, first=1, last=8, sexes="BG"):
    return " + ".join(fmt.format(c=c, s=s) for s in sexes for c in range(first, last + 1))


def by_class(fmt="x.C{c}{s}", item=None):
    cond = f"x.Item = '{item}'" if item else None
    out = []
    for c in range(1, 9):
        e = classes(fmt, c, c)
        out.append((f"c{c}", f"Class\r{c}", f"SUM(CASE WHEN {cond} THEN {e} ELSE 0 END)" if cond else f"SUM({e})"))
    return out


def stages(fmt="x.C{c}{s}", item=None, prlvl="iprlvl"):
    """Pupils of the primary stage (classes 1 to the district's last primary class, 5 without the
    argument prlvl) and of the upper primary stage by sex: class 5 goes to one or the other, so the
    four add up to classes 1 - 8."""
    five = lambda s: fmt.format(c=5, s=s)
    pr5 = f"(CASE WHEN COALESCE(:{prlvl}, 5) >= 5 THEN 1 ELSE 0 END)" if prlvl else "1"
    up5 = f"(CASE WHEN COALESCE(:{prlvl}, 5) >= 5 THEN 0 ELSE 1 END)" if prlvl else "0"
    cond = f"x.Item = '{item}'"
    def s_(e):
        return f"SUM(CASE WHEN {cond} THEN {e} ELSE 0 END)" if item else f"SUM({e})"
    return [("c1", "Primary\rBoys", s_(f"{classes(fmt, 1, 4, 'B')} + {five('B')} * {pr5}")),
            ("c2", "Primary\rGirls", s_(f"{classes(fmt, 1, 4, 'G')} + {five('G')} * {pr5}")),
            ("c3", "Upper Primary\rBoys", s_(f"{classes(fmt, 6, 8, 'B')} + {five('B')} * {up5}")),
            ("c4", "Upper Primary\rGirls", s_(f"{classes(fmt, 6, 8, 'G')} + {five('G')} * {up5}"))]


def item_codes(item, codes, fmt="x.C{c}{s}"):
    """Pupils of classes 1 - 8 of an item of KARVO_P_Enr by its code, the rest as "Not recorded"."""
    allc = classes(fmt)
    listed = ", ".join(str(c) for c, _ in codes)
    out = [(f"c{i}", h, f"SUM(CASE WHEN x.Item = '{item}' AND x.ItemCode = {c} THEN {allc} ELSE 0 END)")
           for i, (c, h) in enumerate(codes, 1)]
    out.append((f"c{len(codes) + 1}", NOT_REC,
                f"SUM(CASE WHEN x.Item = '{item}' AND x.ItemCode NOT IN ({listed}) THEN {allc} ELSE 0 END)"))
    return out


def ages():
    allc = classes("x.C{c}{s}")
    out = [("c1", "5 and\rbelow", f"SUM(CASE WHEN x.Item = 'AGE' AND x.ItemCode <= 5 THEN {allc} ELSE 0 END)")]
    for i, a in enumerate(range(6, 15), 2):
        out.append((f"c{i}", str(a), f"SUM(CASE WHEN x.Item = 'AGE' AND x.ItemCode = {a} THEN {allc} ELSE 0 END)"))
    out.append(("c11", "15 and\rabove", f"SUM(CASE WHEN x.Item = 'AGE' AND x.ItemCode >= 15 THEN {allc} ELSE 0 END)"))
    return out


def sex_totals(prefix, headings):
    """Teachers of each band, of every sex (the builders' M, F and U: not recorded)."""
    return [(f"c{i}", h, f"SUM(x.{prefix}{i}M + x.{prefix}{i}F + x.{prefix}{i}U)") for i, h in enumerate(headings, 1)]


def sex_pairs(prefix, headings):
    """Men and women of each band, then those of every band whose sex is not recorded."""
    out = []
    for i, h in enumerate(headings, 1):
        out.append((f"c{2 * i - 1}", h.replace("\r", " ") + "\rMale", f"SUM(x.{prefix}{i}M)"))
        out.append((f"c{2 * i}", h.replace("\r", " ") + "\rFemale", f"SUM(x.{prefix}{i}F)"))
    unrecorded = " + ".join(f"x.{prefix}{i}U" for i in range(1, len(headings) + 1))
    out.append((f"c{len(out) + 1}", "Sex not\rrecorded", f"SUM({unrecorded})"))
    return out


# ---------------------------------------------------------------- the tables read

# A school of the year in operation, its codes and figures (KARVO_P_School, one row a school), and
# its census record (KARVO_KeyVar: the cluster).
SCHOOL = "KARVO_P_School x JOIN KARVO_KeyVar k ON k.SchCd = x.SchCd AND k.Ac_Year = x.Ac_Year"
BLD = " LEFT JOIN KARVO_BldEqp b ON b.SchCd = x.SchCd AND b.Ac_Year = x.Ac_Year"
MASTER = " LEFT JOIN KARVO_Master m ON m.SchCd = x.SchCd AND m.Ac_Year = x.Ac_Year"
TEACHERS = (" LEFT JOIN (SELECT SchCd, Ac_Year, SUM(CASE WHEN Sex = 1 THEN 1 ELSE 0 END) AS men, "
            "SUM(CASE WHEN Sex = 2 THEN 1 ELSE 0 END) AS women, SUM(CASE WHEN Category = 1 THEN 1 ELSE 0 END) AS heads "
            "FROM KARVO_Teacher GROUP BY SchCd, Ac_Year) t ON t.SchCd = x.SchCd AND t.Ac_Year = x.Ac_Year")
# The 2012 form's rooms of the school (KARVO_Facilities, group 1: 1 the head master's room, 6 the
# computer room, 13 the library; value 1 yes, 2 no).
ROOMS = (" LEFT JOIN (SELECT SchCd, Ac_Year, MAX(CASE WHEN ItemId = 1 THEN ItemValue END) AS hmroom, "
         "MAX(CASE WHEN ItemId = 6 THEN ItemValue END) AS comproom, MAX(CASE WHEN ItemId = 13 THEN ItemValue END) AS library "
         "FROM KARVO_Facilities WHERE ItemIdGroup = 1 GROUP BY SchCd, Ac_Year) f ON f.SchCd = x.SchCd AND f.Ac_Year = x.Ac_Year")
YES = lambda e: f"CASE WHEN {e} = 1 THEN 'Yes' WHEN {e} IS NULL THEN '-' ELSE 'No' END"


def grain(table):
    return f"{table} x"


# ---------------------------------------------------------------- the designs

def counts(title, table, cols, total=True, where=None, rows=None):
    return dict(kind="counts", title=title, table=table, cols=cols, total=total, where=where, rows=rows)


AGGR = [("c1", "Schools", "SUM(x.Schools)"), ("c2", "Class-\rrooms", "SUM(x.ClRooms)"), ("c3", "Teachers\rMale", "SUM(x.TchM)"),
        ("c4", "Teachers\rFemale", "SUM(x.TchF)"), ("c5", "Teachers\rAll", "SUM(x.Tch)"), ("c6", "Pupils\rBoys", "SUM(x.EnrB)"),
        ("c7", "Pupils\rGirls", "SUM(x.EnrG)"), ("c8", "Pupils\rAll", "SUM(x.EnrB + x.EnrG)")]
SCH_AGGR = [("c1", "Schools", "COUNT(*)"), ("c2", "Class-\rrooms", "SUM(x.ClRooms)"), ("c3", "Teachers", "SUM(x.Teachers)"),
            ("c4", "Pupils\rBoys", "SUM(x.EnrB)"), ("c5", "Pupils\rGirls", "SUM(x.EnrG)"),
            ("c6", "Pupils\rAll", "SUM(x.EnrB + x.EnrG)")]
BLK_SUM = [("c1", "Schools", "COUNT(*)"), ("c2", "Class-\rrooms", "SUM(x.ClRooms)"), ("c3", "Teachers", "SUM(x.Teachers)"),
           ("c4", "Pupils\rclasses 1 - 5", "SUM(x.EnrPr5)"), ("c5", "Pupils\rclasses 6 - 8", "SUM(x.EnrB + x.EnrG - x.EnrPr5)"),
           ("c6", "Pupils\rclasses 1 - 8", "SUM(x.EnrB + x.EnrG)")]
SELIND = sums([("x.Water", "Drinking\rwater"), ("x.Toilet", "Toilet"), ("x.GToilet", "Girls'\rtoilet"),
               ("x.Electric", "Electricity"), ("x.Ramps", "Ramps"), ("x.SingleTch", "Single-\rteacher"),
               ("x.Enr40", "More than 40\rpupils a teacher")])
SELIND_ALL = [("c0", "Schools", "SUM(x.Schools)")] + SELIND
EQUIP = [("c0", "Schools", "SUM(x.Schools)")] + sums(
    [("x.Water", "Drinking\rwater"), ("x.Toilet", "Toilet"), ("x.GToilet", "Girls'\rtoilet"), ("x.Electric", "Electricity"),
     ("x.Ramps", "Ramps"), ("x.PGround", "Playground"), ("x.BndryWall", "Boundary\rwall")])
SIZE = sums([("x.E1", "No\rpupil"), ("x.E2", "1 - 50"), ("x.E3", "51 - 100"), ("x.E4", "101 - 200"), ("x.E5", "201 - 500"),
             ("x.E6", "Above\r500")])
WDAYS = sums([("x.W1", "Below 180\rdays"), ("x.W2", "180 - 199\rdays"), ("x.W3", "200 - 219\rdays"),
              ("x.W4", "220 days\rand more"), ("x.W9", NOT_REC)])
ROOMS_N = sums([("x.R0", "No\rclassroom"), ("x.R1", "1\rclassroom"), ("x.R2", "2\rclassrooms"), ("x.R3", "3\rclassrooms"),
                ("x.R4", "4\rclassrooms"), ("x.R5", "5 classrooms\rand more"), ("x.R9", NOT_REC)])
BUILDING = sums([("x.Bld1", "Private"), ("x.Bld2", "Rented"), ("x.Bld3", "Government"),
                 ("x.Bld4", "Government school\rin a rent-free\rbuilding"), ("x.Bld5", "No\rbuilding"), ("x.Bld9", NOT_REC)])
CONDITION = sums([("x.ClGood", "Good"), ("x.ClMinor", "Needing minor\rrepair"), ("x.ClMajor", "Needing major\rrepair")])
TCHRS = sums([("x.T0", "No\rteacher"), ("x.T1", "1\rteacher"), ("x.T2", "2\rteachers"), ("x.T3", "3\rteachers"),
              ("x.T4", "4\rteachers"), ("x.T5", "5 teachers\rand more")])
INSPECT = sums([("x.Inspected", "Inspected"), ("x.NotInsp", "Not\rinspected")])
AREA_SCH = pivot("k.RurUrb", "1", AREA)
INCENT = [(f"c{i}", h, f"SUM(COALESCE(i.{c}_B, 0) + COALESCE(i.{c}_G, 0))") for i, (c, h) in
          enumerate([("Text", "Free\rtextbooks"), ("Station", "Stationery"), ("Uniform", "Uniform"),
                     ("Attend", "Attendance\rscholarship"), ("Oth", "Others")], 1)]
INCENT_FROM = (SCHOOL + " JOIN (SELECT SchCd, Ac_Year, Text_B, Text_G, Station_B, Station_G, Uniform_B, Uniform_G, Attend_B, "
               "Attend_G, Oth_B, Oth_G FROM KARVO_PIncentives UNION ALL SELECT SchCd, Ac_Year, Text_B, Text_G, Station_B, "
               "Station_G, Uniform_B, Uniform_G, Attend_B, Attend_G, Oth_B, Oth_G FROM KARVO_UIncentives) i "
               "ON i.SchCd = x.SchCd AND i.Ac_Year = x.Ac_Year")
POP = [(f"c{i}", h, f"SUM(x.TOT{a}{s})") for i, (a, s, h) in
       enumerate([("610", "B", "6 - 10\rBoys"), ("610", "G", "6 - 10\rGirls"), ("1113", "B", "11 - 13\rBoys"),
                  ("1113", "G", "11 - 13\rGirls")], 1)]
VIL_POP = [(f"c{i}", h, f"SUM(x.Pop{a}{s})") for i, (a, s, h) in
           enumerate([("610", "B", "6 - 10\rBoys"), ("610", "G", "6 - 10\rGirls"), ("1113", "B", "11 - 13\rBoys"),
                      ("1113", "G", "11 - 13\rGirls")], 1)]
GROUPS = [(f"c{i}", f"{h}\r{ah}", f"SUM(x.{g}{age}B + x.{g}{age}G)") for i, (g, h, age, ah) in
          enumerate([(g, h, age, ah) for g, h in [("GEN", "General"), ("SC", "SC"), ("ST", "ST"), ("OBC", "OBC")]
                     for age, ah in [("610", "6 - 10"), ("1113", "11 - 13")]], 1)]
VIL_SUMMARY = [("c1", "Villages", "COUNT(*)"), ("c2", "With a\rschool", "SUM(CASE WHEN x.Schools > 0 THEN 1 ELSE 0 END)"),
               ("c3", "Without a\rschool", "SUM(CASE WHEN x.Schools > 0 THEN 0 ELSE 1 END)"),
               ("c4", "Schools", "SUM(x.Schools)"), ("c5", "Children\r6 - 10", "SUM(x.Pop610B + x.Pop610G)"),
               ("c6", "Children\r11 - 13", "SUM(x.Pop1113B + x.Pop1113G)")]
HAB = [("c1", "Villages", "COUNT(*)"),
       ("c2", "With a primary\rschool", "SUM(CASE WHEN x.PrSchools > 0 THEN 1 ELSE 0 END)"),
       ("c3", "Without a primary\rschool", "SUM(CASE WHEN x.PrSchools > 0 THEN 0 ELSE 1 END)"),
       ("c4", "With an upper\rprimary school", "SUM(CASE WHEN x.UpSchools > 0 THEN 1 ELSE 0 END)"),
       ("c5", "Without an upper\rprimary school", "SUM(CASE WHEN x.UpSchools > 0 THEN 0 ELSE 1 END)")]
PPF = [("c1", "6 - 10 with a\rprimary school", "SUM(CASE WHEN x.PrSchools > 0 THEN x.Pop610B + x.Pop610G ELSE 0 END)"),
       ("c2", "6 - 10 without a\rprimary school", "SUM(CASE WHEN x.PrSchools > 0 THEN 0 ELSE x.Pop610B + x.Pop610G END)"),
       ("c3", "11 - 13 with an upper\rprimary school", "SUM(CASE WHEN x.UpSchools > 0 THEN x.Pop1113B + x.Pop1113G ELSE 0 END)"),
       ("c4", "11 - 13 without an upper\rprimary school",
        "SUM(CASE WHEN x.UpSchools > 0 THEN 0 ELSE x.Pop1113B + x.Pop1113G END)")]


def enr_table(title, cols, item=None, total=True):
    return counts(title, grain("KARVO_P_Enr") if item else grain("KARVO_P_Bed"), cols, total,
                  where=f"x.Item = '{item}'" if item else None)


D = {}
# district and block reports
D["dw_rpt_distaggr"] = counts("District at a Glance: Schools, Classrooms, Teachers and Pupils", grain("KARVO_P_Aggr"), AGGR,
                              total=False)
D["dw_rpt_blkaggr"] = counts("Block at a Glance: Schools, Classrooms, Teachers and Pupils by Cluster", SCHOOL, SCH_AGGR,
                             total=False, rows="cluster")
D["dw_rpt_clstraggr_bycat"] = counts("Schools by School Category, Cluster-wise", SCHOOL, pivot("x.SchCat", "1", CAT),
                                     rows="cluster")
D["dw_rpt_clstraggr_bymgt"] = counts("Schools by Management, Cluster-wise", SCHOOL, pivot("x.SchMgt", "1", MGT),
                                     rows="cluster")
D["dw_rpt_clstraggr_byrururb"] = counts("Schools by Area, Cluster-wise", SCHOOL, AREA_SCH, rows="cluster")
D["dw_rpt_selind"] = counts("Selected Indicators: Schools with Facilities", grain("KARVO_P_SelInd"), SELIND_ALL, total=False)
D["dw_rpt_blksum"] = counts("Block Summary: Schools, Classrooms, Teachers and Pupils", SCHOOL, BLK_SUM, total=False)
D["dw_rpt_schbymgt_m"] = counts("Schools by Management", grain("KARVO_P_SchCat"), pivot("x.SchMgt", "x.Schools", MGT))
D["dw_rpt_schbysize"] = counts("Schools by Size of Enrolment", grain("KARVO_P_SchEnr"), SIZE)
D["dw_rpt_schbyequip"] = counts("Schools with Facilities and Equipment", grain("KARVO_P_SelInd"), EQUIP, total=False)
D["dw_rpt_schbywdays_m"] = counts("Schools by Number of Working Days", grain("KARVO_P_SchWrk"), WDAYS)
D["dw_rpt_schbyclrooms_m"] = counts("Schools by Number of Classrooms", grain("KARVO_P_SchCls"), ROOMS_N)
D["dw_rpt_schbybuilding_m"] = counts("Schools by Status of Building", grain("KARVO_P_SchCls"), BUILDING)
D["dw_rpt_schbycndclrooms"] = counts("Classrooms by Condition", grain("KARVO_P_SchCls"), CONDITION)
D["dw_rpt_schbytchrs_m"] = counts("Schools by Number of Teachers", grain("KARVO_P_SchTch"), TCHRS)
for n in ("dw_rpt_enrsummary_dist", "dw_rpt_enrsummary", "dw_rpt_enrsummary_mgt_dist", "dw_rpt_enrsummary_mgt"):
    D[n] = enr_table("Enrolment Summary: Pupils of the Primary and Upper Primary Stages by Sex", stages())
D["dw_rpt_enrsummary_cls"] = counts("Enrolment by Sex, Cluster-wise (classes 1 - 8)", SCHOOL,
                                    [("c1", "Boys", "SUM(x.EnrB)"), ("c2", "Girls", "SUM(x.EnrG)")], rows="cluster")
for n in ("dw_rpt_enrmedbymgt_dist", "dw_rpt_enrmedbymgt", "dw_rpt_enrmedbycat_dist", "dw_rpt_enrmedbycat"):
    D[n] = enr_table("Enrolment by Medium of Instruction (classes 1 - 8)", item_codes("MED", MEDIUM), "MED")
D["dw_rpt_enrage"] = enr_table("Enrolment by Age (classes 1 - 8)", ages(), "AGE")
for n in ("dw_rpt_rptrbycls_distmgt", "dw_rpt_rptrbycls_mgt", "dw_rpt_rptrbycls_distcat", "dw_rpt_rptrbycls_cat",
          "dw_rpt_rptrbycls_dist", "dw_rpt_rptrbycls"):
    D[n] = enr_table("Repeaters by Class", by_class(), "RPT")
for n in ("dw_rpt_enrincentbymgt1", "dw_rpt_enrincentbymgt"):
    D[n] = counts("Pupils Receiving Incentives, by Kind of Incentive", INCENT_FROM, INCENT, total=False)
for n in ("dw_rpt_enrdisblbymgt_dist", "dw_rpt_enrdisblbymgt", "dw_rpt_enrdisblbycat_dist", "dw_rpt_enrdisblbycat"):
    D[n] = enr_table("Disabled Pupils by Class", by_class(), "DISB")
for n in ("dw_rpt_tchprofile_dist", "dw_rpt_tchprofile"):
    D[n] = counts("Teachers Profile by Teacher Category", grain("KARVO_P_TchQual"),
                  sex_totals("K", [h for _, h in TCH_CAT] + [NOT_REC]))
for n in ("dw_rpt_tchprofile_clsqual_dist", "dw_rpt_tchprofile_clsqual"):
    D[n] = counts("Teachers Profile by Educational Qualification",
                  "KARVO_Teacher y JOIN KARVO_P_School x ON x.SchCd = y.SchCd AND x.Ac_Year = y.Ac_Year",
                  pivot("y.Qual_Acad", "1", QUAL_ACAD))
for n in ("dw_rpt_tchprofile_profqual_dist", "dw_rpt_tchprofile_profqual"):
    D[n] = counts("Teachers Profile by Professional Qualification", grain("KARVO_P_TchQual"), sex_totals("Q", QUAL_PROF))
for n in ("dw_rpt_tchprofile_byage_dist", "dw_rpt_tchprofile_byage"):
    D[n] = counts("Teachers Profile by Age and Sex", grain("KARVO_P_TchAge"), sex_pairs("A", AGE_BANDS))
D["dw_rpt_population_dist"] = counts("Child Population of the Age Groups 6 - 10 and 11 - 13 by Sex", grain("KARVO_P_VilPop"), POP)
D["dw_rpt_population"] = counts("Child Population of the Age Groups 6 - 10 and 11 - 13 by Sex, Village-wise",
                                grain("KARVO_P_Village"), VIL_POP, rows="village")

# village reports
for n, blk in (("dw_r_distsummary", False), ("dw_r_blksummary", True)):
    D[n] = counts("Village Summary: Villages, Schools and Child Population", grain("KARVO_P_Village"), VIL_SUMMARY,
                  total=False, rows="village" if blk else None)
for n, blk in (("dw_r_hab", False), ("dw_r_habbyblk", True)):
    D[n] = counts("Villages with and without Schools", grain("KARVO_P_Village"), HAB, total=False,
                  rows="village" if blk else None)
for n, blk in (("dw_r_ppf", False), ("dw_r_ppfbyblk", True)):
    D[n] = counts("Children of Villages with and without a Primary or Upper Primary School", grain("KARVO_P_Village"), PPF,
                  total=False, rows="village" if blk else None)
for n in ("dw_r_pop", "dw_r_popbyblk"):
    D[n] = counts("Child Population by Social Group and Age Group", grain("KARVO_P_VilPop"), GROUPS)
for n, kind, title in (("dw_r_nfe", "DROP", "Dropouts by Social Group and Age Group"),
                       ("dw_r_nfebyblk", "DROP", "Dropouts by Social Group and Age Group"),
                       ("dw_r_neverenrol", "NEVER", "Never-enrolled Children by Social Group and Age Group"),
                       ("dw_r_neverenrolbyblk", "NEVER", "Never-enrolled Children by Social Group and Age Group")):
    D[n] = counts(title, grain("KARVO_P_VilOut"), GROUPS, where=f"x.Kind = '{kind}'")

# time series: one row a compiled year (and block)
SERIES = {
    "dw5_bed": ("Pupils of the Primary and Upper Primary Stages by Sex, Year-wise", grain("KARVO_P_Bed"), stages(prlvl=None)),
    "dw5_cndclass": ("Classrooms by Condition, Year-wise", grain("KARVO_P_SchCls"), CONDITION),
    "dw5_schbycat": ("Schools by School Category, Year-wise", grain("KARVO_P_SchCat"), pivot("x.SchCat", "x.Schools", CAT)),
    "dw5_schbywdays": ("Schools by Number of Working Days, Year-wise", grain("KARVO_P_SchWrk"), WDAYS),
    "dw5_schnotinspect": ("Schools Inspected and not Inspected, Year-wise", grain("KARVO_P_SchInsp"), INSPECT),
    "dw5_enrprofile": ("Enrolment Profile: Pupils by Sex, Year-wise", grain("KARVO_P_Aggr"),
                       [("c1", "Boys", "SUM(x.EnrB)"), ("c2", "Girls", "SUM(x.EnrG)")]),
    "dw5_enrbyclass": ("Enrolment by Class, Year-wise", grain("KARVO_P_Bed"), by_class()),
    "dw5_enrbycat": ("Enrolment by Social Category, Year-wise", grain("KARVO_P_Enr"), item_codes("CASTE", CASTE)),
    "dw5_enrprofile2": ("Enrolment Profile: Pupils of the Primary and Upper Primary Stages, Year-wise", grain("KARVO_P_Bed"),
                        stages(prlvl=None)),
    "dw5_schbyenr": ("Schools by Size of Enrolment, Year-wise", grain("KARVO_P_SchEnr"), SIZE),
    "dw5_ftb": ("Pupils Receiving Free Textbooks by Sex, Year-wise", INCENT_FROM,
                [("c1", "Boys", "SUM(COALESCE(i.Text_B, 0))"), ("c2", "Girls", "SUM(COALESCE(i.Text_G, 0))")]),
    "dw5_popul": ("Child Population of the Age Groups 6 - 10 and 11 - 13, Year-wise", grain("KARVO_P_VilPop"), POP),
    "dw5_rpt_population_dist": ("Child Population of the Age Groups 6 - 10 and 11 - 13, Year-wise", grain("KARVO_P_VilPop"),
                                POP),
    "dw5_rpt_population": ("Child Population of the Age Groups 6 - 10 and 11 - 13 of the Block, Year-wise",
                           grain("KARVO_P_VilPop"), POP),
}
D["dw_rpt_compilation"] = dict(counts("Compilation of the Census: Schools whose Records are Compiled, Year by Year",
                                      grain("KARVO_KeyVar"),
                                      [("c1", "Compiled", "SUM(CASE WHEN x.Checkbit = 1 THEN 1 ELSE 0 END)"),
                                       ("c2", "Changed since the\rlast compilation",
                                        "SUM(CASE WHEN x.Checkbit = 1 THEN 0 ELSE 1 END)")], rows="year"), years=True)
for n, (title, table, cols) in SERIES.items():
    d = counts(title, table, cols, where="x.Item = 'CASTE'" if "P_Enr" in table else None)
    d["kind"] = "series"
    D[n] = d
    D[n + "_blk"] = dict(d, blocks=True)
D["dw5_rpt_population"]["blocks"] = True

# the school lists of the 2006 format
LIST_COLS = [("schcd", "School Code", "x.SchCd", "string"), ("schname", "School", "x.SchName", "string"),
             ("cat", "Cate-\rgory", "x.SchCat", "number"), ("mgt", "Manage-\rment", "x.SchMgt", "number"),
             ("area", "Area", "CASE WHEN x.RurUrb = 1 THEN 'Rural' WHEN x.RurUrb = 2 THEN 'Urban' ELSE '-' END", "string")]
FIGURES = [("clrooms", "Class-\rrooms", "x.ClRooms", "sum"), ("teachers", "Teachers", "x.Teachers", "sum"),
           ("enr", "Pupils\r1 - 8", "x.EnrB + x.EnrG", "sum")]
FACILITIES = [("water", "Drinking\rwater", "CASE WHEN b.Water BETWEEN 1 AND 4 THEN 'Yes' WHEN b.Water IS NULL THEN '-' ELSE 'No' END", "string"),
              ("elect", "Elec-\rtricity", YES("b.Electric_YN"), "string"),
              ("toilet", "Toilets\rcommon", "b.Toilet_C", "number"), ("gtoilet", "Toilets\rgirls", "b.Toilet_G", "number"),
              ("ramps", "Ramps", YES("b.Ramps_YN"), "string"), ("pground", "Play-\rground", YES("b.PGround_YN"), "string"),
              ("hmroom", "Head master's\rroom", YES("f.hmroom"), "string"),
              ("comproom", "Computer\rroom", YES("f.comproom"), "string"),
              ("library", "Library\rroom", YES("f.library"), "string")]
LIST_FROM = SCHOOL + BLD + MASTER + TEACHERS + ROOMS


def school_list(title, cond=None, extra=(), facilities=False, figures=FIGURES):
    return dict(kind="list", title=title, cond=cond, extra=list(extra), facilities=facilities, figures=figures)


def with_without(stem, what, cond):
    D[f"dw_rpt_schwith{stem}_dist_2k6_list"] = school_list(f"Schools with {what}", cond, facilities=True)
    D[f"dw_rpt_schwithout{stem}_dist_2k6_list"] = school_list(f"Schools without {what}", f"NOT COALESCE(({cond}), 1 = 0)",
                                                             facilities=True)


with_without("bbank", "a Book Bank", "b.BookBank_YN = 1")
with_without("bboard", "Blackboards", "b.Blackboard > 0")
D["dw_rpt_schwithbboardatglevel_dist_2k6_list"] = school_list(
    "Schools with a Blackboard in every Classroom", "b.Blackboard >= x.ClRooms AND x.ClRooms > 0", facilities=True,
    extra=[("bboards", "Black-\rboards", "b.Blackboard", "sum")])
D["dw_r_schwithoutbboardatglevel_dist_2k6_l"] = school_list(
    "Schools without a Blackboard in every Classroom", "NOT COALESCE((b.Blackboard >= x.ClRooms AND x.ClRooms > 0), 1 = 0)",
    facilities=True, extra=[("bboards", "Black-\rboards", "b.Blackboard", "sum")])
with_without("elect", "Electricity", "b.Electric_YN = 1")
with_without("headtch", "a Head Teacher", "t.heads > 0")
with_without("medcheck", "a Medical Check-up", "b.MedChk_YN = 1")
with_without("pground", "a Playground", "b.PGround_YN = 1")
with_without("ppf", "Pre-primary Classes", "m.PPSec_YN = 1")
with_without("ramps", "Ramps", "b.Ramps_YN = 1")
with_without("residence", "Residential Facilities", "m.SchRes_Yn = 1")
with_without("shiftsch", "Shifts", "m.SchShi_Yn = 1")
with_without("toiletc", "a Common Toilet", "b.Toilet_C > 0")
with_without("toiletg", "a Girls' Toilet", "b.Toilet_G > 0")
with_without("water", "Drinking Water", "b.Water BETWEEN 1 AND 4")
with_without("comp", "Computers", "b.Computer > 0")
D["dw_rpt_schlist"] = school_list("List of Schools")
D["dw_rpt_schwithclroom1_dist_2k6_list"] = school_list("Schools with One Classroom", "x.ClRooms = 1")
D["dw_rpt_schwithenr0_dist_2k6_list"] = school_list("Schools without Enrolment", "x.EnrB + x.EnrG = 0")
D["dw_rpt_schwithenrless50_dist_2k6_list"] = school_list("Schools with an Enrolment below 50", "x.EnrB + x.EnrG < 50")
D["dw_rpt_schwithnobldg_dist_2k6_list"] = school_list("Schools without a Building", "b.BldStatus = 5")
D["dw_rpt_schwithtch1_dist_2k6_list"] = school_list("Single-teacher Schools", "x.Teachers = 1")
D["dw_rpt_schwithnoftch_tchabove0_dist_2k6_list"] = school_list(
    "Schools without a Female Teacher, of more Teachers than the Number Given", "COALESCE(t.women, 0) = 0 AND x.Teachers > :tch",
    extra=[("men", "Male\rteachers", "COALESCE(t.men, 0)", "sum")])
D["dw_rpt_schestd1994_dist_2k6_list"] = school_list("Schools Established since 1994", "m.EstdYear >= 1994",
                                                    extra=[("estd", "Estab-\rlished", "m.EstdYear", "number")])
D["dw_rpt_schnotinspected_dist_2k6_list"] = school_list("Schools not Inspected", "COALESCE(m.NoInspect, 0) = 0")
D["dw_rpt_schvisitedcrc_dist_2k6_list"] = school_list("Schools Visited by the Cluster Resource Centre", "m.VisitsCRC > 0",
                                                      extra=[("visits", "Visits of\rthe CRC", "m.VisitsCRC", "sum")])
D["dw_rpt_scr_dist_2k6_list"] = school_list(
    "Pupils per Classroom (Student Classroom Ratio) of each School", None,
    extra=[("scr", "Pupils per\rclassroom", "enr / clrooms", "ratio")])
D["dw_rpt_ptrmore100_dist_2k6_list"] = school_list(
    "Schools of more than 100 Pupils a Teacher", "x.EnrB + x.EnrG > 100 * x.Teachers",
    extra=[("ptr", "Pupils per\rteacher", "enr / teachers", "ratio")])
D["dw_rpt_schbyageofsch_dist_2k6_list"] = school_list(
    "Schools by Age of the School", None,
    extra=[("age", "Age\r(years)", "CAST(SUBSTR(x.Ac_Year, 1, 4) AS INTEGER) - m.EstdYear", "number")])
for place in ("dist", "blk"):
    D[f"dw_rpt_schbybldstatus_{place}_2k6_list"] = school_list(
        "Schools by Status of Building", None,
        extra=[("bld", "Status of\rbuilding", "COALESCE((SELECT MAX(s.BldStatus_Desc) FROM KARVO_BldStatus s WHERE s.BldStatus_Id = b.BldStatus), '-')", "string")])
    D[f"dw_rpt_schbybndrywall_{place}_2k6_list"] = school_list(
        "Schools by Kind of Boundary Wall", None,
        extra=[("wall", "Boundary\rwall", "COALESCE((SELECT MAX(s.BndryWall_Desc) FROM KARVO_BndryWall s WHERE s.BndryWall_Id = b.BndryWall), '-')", "string")])
    D[f"dw_rpt_schbybuilding_{place}_2k6_list"] = school_list(
        "Schools by Kind of Building", None,
        extra=[("pucca", "Pucca", "b.BldPucca", "sum"), ("ppucca", "Partly\rpucca", "b.BldPPucca", "sum"),
               ("kuccha", "Kuccha", "b.BldKuccha", "sum"), ("tent", "Tent", "b.BldTent", "sum")])
    D[f"dw_rpt_schbycat_{place}_2k6_list"] = school_list("Schools by School Category", None, extra=[])
    D[f"dw_rpt_schbyclrooms_{place}_2k6_list"] = school_list("Schools by Number of Classrooms", None)
    D[f"dw_rpt_schbycndclrooms_{place}_2k6_list"] = school_list(
        "Schools by Condition of Classrooms", None,
        extra=[("good", "Good", "b.ClGood", "sum"), ("minor", "Minor\rrepair", "b.ClMinor", "sum"),
               ("major", "Major\rrepair", "b.ClMajor", "sum")])
    D[f"dw_rpt_schbyenr_{place}_2k6_list"] = school_list(
        "Schools by Enrolment", None, extra=[("boys", "Boys", "x.EnrB", "sum"), ("girls", "Girls", "x.EnrG", "sum")])
    D[f"dw_rpt_schbysize_{place}_2k6_list"] = school_list(
        "Schools by Size of Enrolment", None,
        extra=[("size", "Size", "CASE WHEN x.EnrB + x.EnrG = 0 THEN 'No pupil' WHEN x.EnrB + x.EnrG <= 50 THEN '1 - 50' "
                                "WHEN x.EnrB + x.EnrG <= 100 THEN '51 - 100' WHEN x.EnrB + x.EnrG <= 200 THEN '101 - 200' "
                                "WHEN x.EnrB + x.EnrG <= 500 THEN '201 - 500' ELSE 'Above 500' END", "string")])
    D[f"dw_rpt_schbymgt_{place}_2k6_list"] = school_list("Schools by Management", None)
    D[f"dw_rpt_schbytypeofwaterfacility_{place}_2k6_list"] = school_list(
        "Schools by Source of Drinking Water", None,
        extra=[("water", "Drinking\rwater", "COALESCE((SELECT MAX(s.Water_Desc) FROM KARVO_Water s WHERE s.Water_Id = b.Water), '-')", "string")])
    D[f"dw_rpt_enrsummary_{place}_2k6"] = enr_table("Enrolment Summary: Pupils of the Primary and Upper Primary Stages by Sex",
                                                    stages(prlvl="prlimit"))
    D[f"dw_rpt_enrage_{place}_2k6"] = enr_table("Enrolment by Age (classes 1 - 8)", ages(), "AGE")
    D[f"dw_rpt_rptrbycls_cat_{place}_2k6"] = enr_table("Repeaters by Class", by_class(), "RPT")
D["dw_rpt_schbytchrs_dist_2k6_list"] = school_list(
    "Schools by Number of Teachers", None,
    extra=[("men", "Male\rteachers", "COALESCE(t.men, 0)", "sum"), ("women", "Female\rteachers", "COALESCE(t.women, 0)", "sum")])
D["dw_rpt_blksum_dist_2k6_list"] = dict(D["dw_rpt_blksum"])
D["dw_rpt_schbywdays_dist_2k6_new"] = counts("Schools by Number of Working Days", grain("KARVO_P_SchWrk"), WDAYS)
DIST_BANDS = lambda col: [("c1", "Below 1 km", f"SUM(CASE WHEN {col} < 1 THEN 1 ELSE 0 END)"),
                          ("c2", "1 - 3 km", f"SUM(CASE WHEN {col} BETWEEN 1 AND 3 THEN 1 ELSE 0 END)"),
                          ("c3", "4 - 5 km", f"SUM(CASE WHEN {col} BETWEEN 4 AND 5 THEN 1 ELSE 0 END)"),
                          ("c4", "6 - 10 km", f"SUM(CASE WHEN {col} BETWEEN 6 AND 10 THEN 1 ELSE 0 END)"),
                          ("c5", "Above 10 km", f"SUM(CASE WHEN {col} > 10 THEN 1 ELSE 0 END)"),
                          ("c6", NOT_REC, f"SUM(CASE WHEN {col} IS NULL THEN 1 ELSE 0 END)")]
D["dw_rpt_schbydistbrc_blk_2k6_new"] = counts("Schools by Distance from the Block Headquarters", SCHOOL + MASTER,
                                              DIST_BANDS("m.DistHQ"))
D["dw_rpt_schbydistcrc_blk_2k6_new"] = counts("Schools by Distance from the Cluster Resource Centre", SCHOOL + MASTER,
                                              DIST_BANDS("m.DistCRC"))

# one school: the report card and the data verification card, item by item
CARD_ITEMS = [("School Code", "x.SchCd"), ("School Name", "x.SchName"), ("Block", "x.BlkCd"),
              ("Cluster", "k.CluCd"), ("School Category", "CAST(x.SchCat AS VARCHAR(4))"),
              ("Management", "CAST(x.SchMgt AS VARCHAR(4))"), ("Area", "CASE WHEN x.RurUrb = 1 THEN 'Rural' WHEN x.RurUrb = 2 THEN 'Urban' ELSE '-' END"),
              ("Year of establishment", "CAST(m.EstdYear AS VARCHAR(4))"), ("Classrooms", "CAST(x.ClRooms AS VARCHAR(9))"),
              ("Teachers", "CAST(x.Teachers AS VARCHAR(9))"), ("Male teachers", "CAST(COALESCE(t.men, 0) AS VARCHAR(9))"),
              ("Female teachers", "CAST(COALESCE(t.women, 0) AS VARCHAR(9))"),
              ("Pupils, boys (classes 1 - 8)", "CAST(x.EnrB AS VARCHAR(9))"),
              ("Pupils, girls (classes 1 - 8)", "CAST(x.EnrG AS VARCHAR(9))"),
              ("Pupils of the primary stage (classes 1 - 5)", "CAST(x.EnrPr5 AS VARCHAR(9))"),
              ("Working days", "CAST(x.WorkDays AS VARCHAR(9))"),
              ("Drinking water", "CASE WHEN b.Water BETWEEN 1 AND 4 THEN 'Yes' WHEN b.Water IS NULL THEN '-' ELSE 'No' END"),
              ("Electricity", YES("b.Electric_YN")), ("Common toilets", "CAST(b.Toilet_C AS VARCHAR(9))"),
              ("Girls' toilets", "CAST(b.Toilet_G AS VARCHAR(9))"), ("Ramps", YES("b.Ramps_YN")),
              ("Playground", YES("b.PGround_YN")), ("Head master's room", YES("f.hmroom")),
              ("Computer room", YES("f.comproom")), ("Library room", YES("f.library"))]
for n, title, verify in (("dw_rpt_schrepcrd", "School Report Card", False), ("dw_rpt_schrepcrdhindi", "School Report Card", False),
                         ("dw_rpt_schverifycrd", "School Data Verification Card", True),
                         ("dw_rpt_schrepcrd_2k6_list", "School Report Card", False)):
    D[n] = dict(kind="card", title=title, verify=verify)

# the teachers of the schools
D["dw_rpt_tchlist"] = dict(kind="teachers", title="List of Teachers")


# ---------------------------------------------------------------- arguments

# The names the layouts give the leaves' arguments: the selection's, and the literal numbers by
# what they mean in the layout that takes them.
SEL_NAMES = {"isyear": "isyear", "isblk": "isblk", "issch": "issch", "iicat": "iicat", "iimgt": "iimgt", "iirur": "iirur",
             "iprlvl": "iprlvl", "gdist": "gdist"}


def argument_names(d, leaf):
    names = []
    literal = [a for a, _ in leaf.args if a not in SEL_NAMES]
    for value, _ in leaf.args:
        if value in SEL_NAMES:
            names.append(SEL_NAMES[value])
        elif d["kind"] == "teachers":
            names.append("tchcat1" if "tchcat1" not in names else "tchcat2")
        elif d["kind"] == "list":
            names.append("tch")
        elif d["kind"] == "series":
            names.append("lvl")
        else:
            names.append("prlimit")
    if len(set(names)) != len(names):
        raise SystemExit(f"legacy_layouts.py: {leaf.layout}: two arguments named alike: {names} ({literal})")
    return names


def tests(names, school_grain=True, block_col="x.BlkCd"):
    """The selection's tests on the rows x: a null, 0 (area 3 too) or the block "00" mean every
    value."""
    w = []
    if "isyear" in names: w.append("x.Ac_Year = :isyear")
    if "isblk" in names: w.append(f"(:isblk IS NULL OR :isblk = '00' OR {block_col} = :isblk)")
    if school_grain:
        if "iicat" in names: w.append("(:iicat IS NULL OR :iicat = 0 OR x.SchCat = :iicat)")
        if "iimgt" in names: w.append("(:iimgt IS NULL OR :iimgt = 0 OR x.SchMgt = :iimgt)")
        if "iirur" in names: w.append("(:iirur IS NULL OR :iirur = 0 OR :iirur = 3 OR x.RurUrb = :iirur)")
    if "gdist" in names:
        w.append("(:gdist IS NULL OR x.DistCd IN (SELECT g.DistCd FROM KARVO_District g WHERE g.DistName = :gdist))")
    return w


def selection_expression(names, series=False):
    parts = []
    if "isyear" in names: parts.append("'Academic Year : ' + isyear")
    if series: parts.append("'Every compiled academic year'")
    def coded(arg, label, codes):
        e = "String(" + arg + ")"
        for c, h in reversed(codes):
            e = f"If({arg} = {c}, '{h.replace(chr(13), ' ')}', {e})"
        return f"'{label} : ' + If(IsNull({arg}), 'All', If({arg} = 0, 'All', {e}))"
    if "iimgt" in names: parts.append(coded("iimgt", "Management", MGT))
    if "iicat" in names: parts.append(coded("iicat", "School Category", CAT))
    if "iirur" in names: parts.append(coded("iirur", "Area", AREA + [(3, "All")]))
    if "iprlvl" in names or "prlimit" in names:
        a = "iprlvl" if "iprlvl" in names else "prlimit"
        parts.append(f"'Primary stage ends at class ' + If(IsNull({a}), '5', String({a}))")
    if not parts: return "'Every compiled academic year'"
    return " + '     ' + ".join(parts)


def place_sql(names, blocks_named=True):
    """The page's place: the block chosen, else the district named, else every district."""
    parts = []
    if "isblk" in names:
        parts.append("'Block : ' || " + kit.place_name("block", ":isblk"))
    if "gdist" in names:
        parts.append("'District : ' || :gdist")
    if "issch" in names:
        parts.append("'School : ' || " + kit.place_name("school", ":issch"))
    # The layouts take no district: over every block they cover every district of the database.
    every = ("CASE WHEN (SELECT COUNT(*) FROM KARVO_District) > 1 THEN 'All blocks of every district' "
             "ELSE 'All blocks of the district' END")
    if not parts: return every
    return "COALESCE(" + ", ".join(parts + [every]) + ")"


# ---------------------------------------------------------------- writing

def yaml_args(names, types):
    if not names: return ["arguments: []"]
    return ["arguments:"] + [f"  - {{name: {n}, type: {t}}}" for n, t in zip(names, types)]


def indent(sql):
    return "\n".join("  " + line for line in sql.split("\n"))


def header_lines(title, sub, names, series, note=None):
    h = ["bands:", "  header:", obj(text=title, name="title_t", align="center"),
         obj(text=sub, name="subtitle_t", row=1, align="center"),
         obj(column="placetext", row=2),
         obj(text="", name="t_dname", row=3)]
    if series: h.append(obj(text="", name="t_dname1", row=3))
    h.append(obj(text="", name="rep_1.t_distname", row=3))
    h.append(obj(expression=selection_expression(names, series), name="sel_t", row=4))
    return h


def footer():
    return kit.footer("TAVO@K")


ROWS = {
    "block": ("x.BlkCd", "Block\rCode", "MAX(g.BlkName)", "Block", f" {kit.join('blk', 'x.BlkCd', alias='g', outer=True)}", "block-wise"),
    "cluster": ("k.CluCd", "Cluster\rCode", "MAX(g.CluName)", "Cluster", f" {kit.join('cls', 'k.CluCd', alias='g', outer=True)}",
                "cluster-wise"),
    "mgt": ("x.SchMgt", "Code", "COALESCE(MAX(g.SchMgt_Desc), 'Not recorded')", "Management",
            " LEFT JOIN KARVO_SchMgt g ON g.SchMgt_Id = x.SchMgt", "by management"),
    "cat": ("x.SchCat", "Code", "COALESCE(MAX(g.SchCat_Desc), 'Not recorded')", "School Category",
            " LEFT JOIN KARVO_SchCat g ON g.SchCat_Id = x.SchCat", "by school category"),
    "village": ("x.VilCd", "Village\rCode", "MAX(g.VilName)", "Village", f" {kit.join('vil', 'x.VilCd', alias='g', outer=True)}",
                "village-wise"),
    "year": ("x.Ac_Year", "Academic\rYear", None, None, "", "year by year"),
    "district year": ("x.DistCd || ' ' || x.Ac_Year", "District and\rYear", "MAX(g.DistName)", "District",
                      f" {kit.join('dst', 'x.DistCd', alias='g', outer=True)}", "year by year, district-wise"),
    "block year": ("x.BlkCd || ' ' || x.Ac_Year", "Block and\rYear", "MAX(g.BlkName)", "Block",
                   f" {kit.join('blk', 'x.BlkCd', alias='g', outer=True)}", "year by year, block-wise"),
}


def rows_of(d, leaf, names):
    if d["kind"] == "series":
        return "block year" if d.get("blocks") else "district year"
    if d.get("rows"): return d["rows"]
    # A block variant of a table of block figures: the block's schools by management (by
    # category where the report is of one management).
    if leaf.level == "block" and "isblk" in names and "school" not in d["table"].lower() and "teacher" not in d["table"].lower():
        return "cat" if "iimgt" in names else "mgt"
    return "block"


def counts_layout(name, d, leaf, names, types):
    rows = rows_of(d, leaf, names)
    key, key_head, pname, pname_head, join, rows_text = ROWS[rows]
    cols = d["cols"]
    series = d["kind"] == "series"
    school_grain = "KARVO_P_Vil" not in d["table"] and "KARVO_P_Village" not in d["table"]
    w = tests(names, school_grain)
    if d.get("where"): w.append(d["where"])
    sel = [f"{key} AS place_cd"] + ([f"{pname} AS place_name"] if pname else [])
    sel += [f"{e} AS {c}" for c, _, e in cols]
    sel.append(f"{place_sql(names)} AS placetext")
    sql = ("SELECT " + ",\n  ".join(sel) + f"\nFROM {d['table']}{join}" + ("\nWHERE " + "\n  AND ".join(w) if w else "") +
           f"\nGROUP BY {key}\nORDER BY {key}")
    y = [f"name: {name}", "style: tabular"]
    if len(cols) > 7: y.append("orientation: landscape")
    y.append(f"description: {q(d['title'] + ', ' + rows_text)}")
    y += yaml_args(names, types)
    y += ["sql: |", indent(sql), "columns:", f"  - {{name: place_cd, type: string, label: {q(key_head)}}}"]
    if pname: y.append(f"  - {{name: place_name, type: string, label: {q(pname_head)}}}")
    y += [f"  - {{name: {c}, type: number, label: {q(h)}}}" for c, h, _ in cols]
    y.append("  - {name: placetext, type: string, label: \"Place\"}")
    if d["total"]:
        y += ["computed:", f"  - {{name: tot, expression: {q(' + '.join(c for c, _, _ in cols))}, format: \"#,##0\"}}"]
    y.append('sort: "place_cd A"')
    grid = ["place_cd"] + (["place_name"] if pname else []) + [c for c, _, _ in cols] + (["tot"] if d["total"] else [])
    y.append(f"grid: [{', '.join(grid)}]")
    y += header_lines(d["title"], "(" + rows_text + ")", names, series)
    y.append(obj(text=key_head, row=5, over="place_cd"))
    if pname: y.append(obj(text=pname_head, row=5, over="place_name"))
    y += [obj(text=h, row=5, over=c) for c, h, _ in cols]
    if d["total"]: y.append(obj(text="Total", row=5, over="tot"))
    y += ["  detail:", obj(column="place_cd")] + ([obj(column="place_name")] if pname else [])
    y += [obj(column=c, format="#,##0", align="right") for c, _, _ in cols]
    if d["total"]: y.append(obj(column="tot", align="right"))
    if not series and not d.get("years"):  # years do not add up: a time series has no total row
        y += ["  summary:", obj(text="Total", over="[place_cd, place_name]" if pname else "place_cd")]
        y += [obj(expression=f"Sum({c} for all)", format="#,##0", align="right", over=c) for c, _, _ in cols]
        if d["total"]: y.append(obj(expression="Sum(tot for all)", format="#,##0", align="right", over="tot"))
    y += footer()
    return "\n".join(y) + "\n"


def list_layout(name, d, leaf, names, types):
    cols = LIST_COLS + [(c, h, e, t) for c, h, e, t in d["extra"] if t != "ratio"] + list(d["figures"])
    if d["facilities"]: cols += FACILITIES
    ratios = [(c, h, e, t) for c, h, e, t in d["extra"] if t == "ratio"]
    w = tests(names)
    if d["cond"]: w.append(d["cond"])
    sel = [f"{e} AS {c}" for c, _, e, _ in cols] + [f"{place_sql(names)} AS placetext"]
    sql = "SELECT " + ",\n  ".join(sel) + f"\nFROM {LIST_FROM}\nWHERE " + "\n  AND ".join(w) + "\nORDER BY x.SchCd"
    y = [f"name: {name}", "style: tabular", "orientation: landscape",
         f"description: {q(d['title'] + ', school-wise')}"]
    y += yaml_args(names, types)
    y += ["sql: |", indent(sql), "columns:"]
    y += [f"  - {{name: {c}, type: {'string' if t == 'string' else 'number'}, label: {q(h)}}}" for c, h, _, t in cols]
    y += ["  - {name: placetext, type: string, label: \"Place\"}", "computed:", "  - {name: sl_no, expression: \"GetRow()\", format: \"0\"}"]
    y += [f"  - {{name: {c}, expression: {q(e)}, format: \"0.0\"}}" for c, _, e, _ in ratios]
    cols += ratios
    y += ['sort: "schcd A"', f"grid: [sl_no, {', '.join(c for c, _, _, _ in cols)}]"]
    y += header_lines(d["title"], "(school-wise)", names, False)
    y.append(obj(text="Sl.\r#", row=5, over="sl_no"))
    y += [obj(text=h, row=5, over=c) for c, h, _, _ in cols]
    y += ["  detail:", obj(column="sl_no", align="right")]
    for c, _, _, t in cols:
        if t == "string": y.append(obj(column=c))
        elif t == "ratio": y.append(obj(column=c, align="right"))
        elif t == "sum": y.append(obj(column=c, format="#,##0", align="right"))
        else: y.append(obj(column=c, format="0", align="right"))
    y += ["  summary:", obj(expression="'Schools : ' + String(RowCount())", over="[sl_no, schname]")]
    y += [obj(expression=f"Sum({c} for all)", format="#,##0", align="right", over=c) for c, _, _, t in cols if t == "sum"]
    y += footer()
    return "\n".join(y) + "\n"


def card_layout(name, d, leaf, names, types):
    w = ["x.SchCd = :issch", "x.Ac_Year = :isyear"]
    parts = []
    for i, (label, e) in enumerate(CARD_ITEMS, 1):
        label_sql = "'" + label.replace("'", "''") + "'"
        parts.append(f"SELECT {i} AS item_no, {label_sql} AS item, CAST({e} AS VARCHAR(100)) AS val, "
                     f"{place_sql(names)} AS placetext\nFROM {LIST_FROM}\nWHERE " + " AND ".join(w))
    sql = "\nUNION ALL\n".join(parts) + "\nORDER BY 1"
    cols = [("item_no", "No.", "number"), ("item", "Item", "string"), ("val", "Recorded", "string")]
    if d["verify"]: cols.append(("check", "Verified / corrected value", "string"))
    y = [f"name: {name}", "style: tabular", f"description: {q(d['title'] + ' of one school, item by item')}"]
    y += yaml_args(names, types)
    y += ["sql: |", indent(sql), "columns:"]
    y += [f"  - {{name: {c}, type: {t}, label: {q(h)}}}" for c, h, t in cols[:3]]
    y.append("  - {name: placetext, type: string, label: \"Place\"}")
    if d["verify"]: y += ["computed:", "  - {name: check, expression: \"'....................'\"}"]
    y += ['sort: "item_no A"', f"grid: [{', '.join(c for c, _, _ in cols)}]"]
    y += header_lines(d["title"], "(item by item)", names, False)
    y += [obj(text=h, row=5, over=c) for c, h, _ in cols]
    y += ["  detail:"] + [obj(column=c, align="right") if t == "number" else obj(column=c) for c, _, t in cols]
    y += footer()
    return "\n".join(y) + "\n"


def teacher_layout(name, d, leaf, names, types):
    w = tests(names) + ["(:tchcat1 IS NULL OR COALESCE(y.Category, 9) BETWEEN :tchcat1 AND :tchcat2)"]
    cols = [("schcd", "School Code", "x.SchCd", "string"), ("schname", "School", "x.SchName", "string"),
            ("slno", "Sl. of the\rschool", "y.SlNo", "number"), ("tchname", "Teacher", "y.TchName", "string"),
            ("sex", "Sex", "CASE WHEN y.Sex = 1 THEN 'Male' WHEN y.Sex = 2 THEN 'Female' ELSE '-' END", "string"),
            ("category", "Category", "y.Category", "number"), ("qual", "Professional\rqualification", "y.Qual_Prof", "number")]
    sel = [f"{e} AS {c}" for c, _, e, _ in cols] + [f"{place_sql(names)} AS placetext"]
    sql = ("SELECT " + ",\n  ".join(sel) + "\nFROM KARVO_Teacher y JOIN KARVO_P_School x ON x.SchCd = y.SchCd AND x.Ac_Year = y.Ac_Year"
           "\nWHERE " + "\n  AND ".join(w) + "\nORDER BY x.SchCd, y.SlNo")
    y = [f"name: {name}", "style: tabular", "orientation: landscape",
         f"description: {q(d['title'] + ' of the categories given, teacher-wise')}"]
    y += yaml_args(names, types)
    y += ["sql: |", indent(sql), "columns:"]
    y += [f"  - {{name: {c}, type: {t}, label: {q(h)}}}" for c, h, _, t in cols]
    y += ["  - {name: placetext, type: string, label: \"Place\"}", "computed:", "  - {name: sl_no, expression: \"GetRow()\", format: \"0\"}",
          'sort: "schcd A, slno A"', f"grid: [sl_no, {', '.join(c for c, _, _, _ in cols)}]"]
    y += header_lines(d["title"], "(teacher-wise)", names, False)
    y.append(obj(text="Sl.\r#", row=5, over="sl_no"))
    y += [obj(text=h, row=5, over=c) for c, h, _, _ in cols]
    y += ["  detail:", obj(column="sl_no", align="right")]
    y += [obj(column=c, align="right") if t == "number" else obj(column=c) for c, _, _, t in cols]
    y += ["  summary:", obj(expression="'Teachers : ' + String(RowCount())", over="[sl_no, schname]")]
    y += footer()
    return "\n".join(y) + "\n"


WRITERS = {"counts": counts_layout, "series": counts_layout, "list": list_layout, "card": card_layout,
           "teachers": teacher_layout}


def main():
    others = set()
    for stem in ("sch", "enr", "enr40", "enr41", "tch", "master", "repcards", "consistency", "relka", "edi", "compare"):
        try:
            others |= {l.layout for l in leaves.read(stem)}
        except FileNotFoundError:
            pass
    written = 0
    for leaf in leaves.read("legacy"):
        if "shared=viewer" in leaf.selection or leaf.layout in others:
            continue  # another family's layout, as it is written
        d = D.get(leaf.layout.lower())
        if d is None:
            raise SystemExit(f"legacy_layouts.py: no design for {leaf.layout} (code {leaf.code})")
        names = argument_names(d, leaf)
        types = ["string" if t == "string" else "number" for _, t in leaf.args]
        text = WRITERS[d["kind"]](leaf.layout, d, leaf, names, types)
        kit.write("host", leaf.layout, text)
        written += 1
    print(f"legacy_layouts.py: {written} layouts")


if __name__ == "__main__":
    main()
