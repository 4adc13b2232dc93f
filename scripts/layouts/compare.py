#!/usr/bin/env python3
# The comparison layouts of the host: every name the comparison dispatcher (wf_compare_reports)
# builds that no hand-written file and no other dispatcher's layouts hold, from its leaves
# (build/leaves/compare.tsv). A leaf gives the name, the arguments in the order passed and the
# level; the family (the name without its suffixes) gives the figures below. Rows are the places
# of the name's member: the districts ("_dst"), the state ("_state"), the blocks of the district
# ("_blk"), every block ("_allblk"), the clusters of the block ("_cls"), the schools ("_sch",
# "_list") or the years ("_Ts"). A two-year family sets each figure of the year before beside the
# year's, a one-year family counts the schools in operation of its year.
#   compare.py ROOT      (writes ROOT/host/<name>.yaml)
import os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import leaves
import tabular as kit
from tabular import AREA, q, obj, footer

GREY, WHITE = "RGB(192, 192, 192)", "RGB(255, 255, 255)"


# Per-school figures over k (KARVO_KeyVar), r (KARVO_R_AnaRepByMCR), b (KARVO_BldEqp).
ENR = "COALESCE(r.Enr_B, 0) + COALESCE(r.Enr_G, 0)"
TCH = "COALESCE(r.Tch_M, 0) + COALESCE(r.Tch_F, 0) + COALESCE(r.Tch_NR, 0)"
ONE = "1"


def flag(test):
    return f"CASE WHEN {test} THEN 1 ELSE 0 END"


SCHOOLS = ("schools", "Schools", ONE)
ALL = ("tot_cat", "All / Schools", ONE)  # the schools a partition of them adds up to
ENROL = [("enr_b", "Boys (1 - 8)", "COALESCE(r.Enr_B, 0)"), ("enr_g", "Girls (1 - 8)", "COALESCE(r.Enr_G, 0)"),
         ("enr", "Total", ENR), ("rooms", "Classrooms", "COALESCE(r.Tot_Cls, 0)")]
TEACH = [("tch_m", "Male", "COALESCE(r.Tch_M, 0)"), ("tch_f", "Female", "COALESCE(r.Tch_F, 0)"),
         ("tch_nr", "No Response in Sex", "COALESCE(r.Tch_NR, 0)"), ("tch", "Total Teachers", TCH)]
KEYVAR = [("rural", "Rural", flag("k.RurUrb = 1")), ("urban", "Urban", flag("k.RurUrb = 2")),
          ("enr", "Enrolment (1 - 8)", ENR), ("tch", "Teachers", TCH), ("rooms", "Classrooms", "COALESCE(r.Tot_Cls, 0)")]
CAT = [("cat1", "Primary / Only", flag("k.SchCat = 1")), ("cat2", "Primary / with / Up. Primary", flag("k.SchCat = 2")),
       ("cat3", "Primary / with U.Pr.&& / Sec/H.Sec", flag("k.SchCat = 3")),
       ("cat4", "Upper Primary / Only", flag("k.SchCat = 4")),
       ("cat5", "Up. Primary / With  / Sec./H.Sec", flag("k.SchCat = 5")),
       ("cat13", "All Other / Cats.", flag("k.SchCat IN (6, 7, 8) OR k.SchCat > 9")), ("cat9", "No / Resp", flag("k.SchCat = 9")),
       ("cat0", "Not / Recorded", flag("k.SchCat IS NULL OR k.SchCat = 0"))]
CAT_QZ = [("cat1", "Primary / Schools", flag("k.SchCat = 1")), ("cat2", "Middle / Schools", flag("k.SchCat = 2")),
          ("cat3", "High / Schools", flag("k.SchCat = 3")), ("cat4", "Higher / Secondary / Schools", flag("k.SchCat = 4")),
          ("cat5", "Unrecognised / Schools", flag("k.SchCat = 5")), ("cat6", "EGS", flag("k.SchCat = 6")),
          ("cat9", "No / Response", flag("k.SchCat = 9")),
          ("cat13", "Other / Categories", flag("k.SchCat IS NULL OR k.SchCat NOT IN (1, 2, 3, 4, 5, 6, 9)"))]
CAT2012 = [("cat1", "Primary / Only", flag("k.SchCat = 1")), ("cat2", "Primary / with / Up. Primary", flag("k.SchCat = 2")),
           ("cat3", "Primary / with U.Pr.&& / Sec/H.Sec", flag("k.SchCat = 3")),
           ("cat4", "Upper Primary / Only", flag("k.SchCat = 4")),
           ("cat5", "Up. Primary / With  / Sec./H.Sec", flag("k.SchCat = 5")),
           ("cat6", "Primary / with up. / pri. && Sec.", flag("k.SchCat = 6")),
           ("cat7", "Up. Pri. / With  / Sec.", flag("k.SchCat = 7")), ("cat8", "Secondary / Only", flag("k.SchCat = 8")),
           ("cat10", "Sec. with / Hr. Sec.", flag("k.SchCat = 10")), ("cat11", "Hr. Sec. / only", flag("k.SchCat = 11")),
           ("cat13", "All Other / Cats.", flag("k.SchCat > 11")), ("cat9", "No / Resp", flag("k.SchCat = 9")),
           ("cat0", "Not / Recorded", flag("k.SchCat IS NULL OR k.SchCat = 0"))]
MGT = [("mgt1", "Dept. of / Education", flag("k.SchMgt = 1")),
       ("mgt2", "Tribal/Social / Welfare / Dept.", flag("k.SchMgt = 2")), ("mgt3", "Local / body", flag("k.SchMgt = 3")),
       ("mgt4", "Pvt. Aided", flag("k.SchMgt = 4")), ("mgt5", "Pvt. / Un-aided", flag("k.SchMgt = 5")),
       ("mgt6", "Others", flag("k.SchMgt = 6")), ("mgt7", "Central / Govt.", flag("k.SchMgt = 7")),
       ("mgt8", "Unrecognised", flag("k.SchMgt = 8")), ("mgt13", "All Other / Mgts.", flag("k.SchMgt > 9")),
       ("mgt9", "No / Resp", flag("k.SchMgt = 9")), ("mgt0", "Not / Recorded", flag("k.SchMgt IS NULL OR k.SchMgt = 0"))]
TYPE = [("boys", "Boys", flag("k.SchType = 1")), ("girls", "Girls", flag("k.SchType = 2")),
        ("coed", "Co-Educational", flag("k.SchType = 3")),
        ("type9", "No-Response", flag("k.SchType IS NULL OR k.SchType NOT IN (1, 2, 3)"))]
NO_CLUSTER = [("enr", "Enrolment (1 - 8)", ENR), ("enr912", "Enrolment (9 - 12)", "COALESCE(r.Enr9_B, 0) + COALESCE(r.Enr9_G, 0)"),
              ("tch", "Teachers", TCH), ("rooms", "Classrooms", "COALESCE(r.Tot_Cls, 0)")]
BLD = "LEFT JOIN KARVO_BldEqp b ON b.SchCd = k.SchCd AND b.Ac_Year = k.Ac_Year"
NO_RESPONSE = [("cat9", "Category", flag("COALESCE(k.SchCat, 9) = 9")), ("mgt9", "Management", flag("COALESCE(k.SchMgt, 9) = 9")),
               ("rur9", "Rural / Urban", flag("COALESCE(k.RurUrb, 9) = 9")), ("type9", "School Type", flag("COALESCE(k.SchType, 9) = 9")),
               ("water9", "Drinking Water", flag("COALESCE(b.Water, 9) = 9")),
               ("elec9", "Electricity", flag("COALESCE(b.Electric_YN, 9) = 9")),
               ("ramps9", "Ramps", flag("COALESCE(b.Ramps_YN, 9) = 9")),
               ("bld9", "Building Status", flag("COALESCE(b.BldStatus, 9) = 9"))]
NO_RESPONSE_B = [("pground9", "Playground", flag("COALESCE(b.PGround_YN, 9) = 9")),
                 ("book9", "Book Bank", flag("COALESCE(b.BookBank_YN, 9) = 9")),
                 ("medchk9", "Medical Check-up", flag("COALESCE(b.MedChk_YN, 9) = 9")),
                 ("wall9", "Boundary Wall", flag("COALESCE(b.BndryWall, 9) = 9"))]
NO_RESPONSE_C = [("furnstu9", "Furniture (Pupils)", flag("COALESCE(b.FurnStu, 9) = 9")),
                 ("furntch9", "Furniture (Teachers)", flag("COALESCE(b.FurnTch, 9) = 9")),
                 ("kitshed9", "Kitchen Shed", flag("COALESCE(b.KitShed, 9) = 9")),
                 ("hmroom9", "Head Master Room", flag("COALESCE(b.HMRoom_YN, 9) = 9"))]
# A facility is there when its flag is 1 (a count of rooms or toilets above 0).
FAC = [("water", "Drinking / Water", "COALESCE(b.Water, 9) IN (1, 2, 3, 4)"), ("elec", "Electricity", "b.Electric_YN = 1"),
       ("ramps", "Ramps", "b.Ramps_YN = 1"), ("pground", "Playground", "b.PGround_YN = 1"),
       ("book", "Book Bank", "b.BookBank_YN = 1"), ("toiletg", "Girls' / Toilet", "COALESCE(b.Toilet_G, 0) > 0")]
FAC2 = [("medchk", "Medical / Check-up", "b.MedChk_YN = 1"), ("wall", "Boundary / Wall", "b.BndryWall = 1"),
        ("kitshed", "Kitchen / Shed", "b.KitShed = 1"), ("hmroom", "Head Master / Room", "b.HMRoom_YN = 1"),
        ("computer", "Computer", "COALESCE(b.Computer, 0) > 0"), ("toiletb", "Boys' / Toilet", "COALESCE(b.ToiletB, 0) > 0")]
E09 = ("LEFT JOIN (SELECT e.SchCd, e.Ac_Year, {cols} FROM {table} e WHERE e.ItemIdGroup = 1{caste} "
       "GROUP BY e.SchCd, e.Ac_Year) e ON e.SchCd = k.SchCd AND e.Ac_Year = k.Ac_Year")


def classes(table, caste, first, last, group=None):
    cols = ", ".join(f"SUM(COALESCE(e.C{c}_B, 0) + COALESCE(e.C{c}_G, 0)) C{c}" for c in range(first, last + 1))
    join = E09.format(cols=cols, table=table, caste=caste)
    return join, [(f"c{c}", f"Class {c}", f"COALESCE(e.C{c}, 0)") for c in range(first, last + 1)]


ENR09_JOIN, ENR09_1TO8 = classes("KARVO_Enrolment09", " AND e.CasteId IN (1, 2, 3, 4)", 1, 8)
_, ENR09_9TO12 = classes("KARVO_Enrolment09", "", 9, 12)
ENR09_ALL_JOIN = classes("KARVO_Enrolment09", " AND e.CasteId IN (1, 2, 3, 4)", 1, 12)[0]
REP09_JOIN, REP09 = classes("KARVO_Repeaters09", "", 1, 8)
# The repeaters of a school and year from the 2009 form where the school has it, else from the
# older form (failed, long absent and re-admitted, boys and girls): a comparison with 2009-10
# reaches back to 2008-09, which only the older form holds.
OLDREP_JOIN = ("LEFT JOIN (SELECT o.SchCd, o.Ac_Year, "
               + ", ".join("SUM(" + " + ".join(f"COALESCE(o.C{c}_{w}{x}, 0)" for w in ("Fail", "Abs", "Read")
                                              for x in "BG") + f") C{c}" for c in range(1, 9))
               + " FROM KARVO_Repeaters o GROUP BY o.SchCd, o.Ac_Year) o ON o.SchCd = k.SchCd AND o.Ac_Year = k.Ac_Year")
REP = [(f"c{c}", f"Class {c}", f"COALESCE(e.C{c}, o.C{c}, 0)") for c in range(1, 9)]
TOTENR_JOIN = "LEFT JOIN KARVO_TotEnrolment t ON t.SchCd = k.SchCd AND t.Ac_Year = k.Ac_Year"
TOTENR = [(f"c{c}", f"Class {c}", f"COALESCE(t.C{c}_TotB, 0) + COALESCE(t.C{c}_TotG, 0)") for c in range(1, 9)]
CASTE_JOIN = ("LEFT JOIN (SELECT e.SchCd, e.Ac_Year, "
              + ", ".join(f"SUM(CASE WHEN e.CasteId = {g} THEN {{cls}} ELSE 0 END) g{g}" for g in range(1, 5))
              + " FROM KARVO_Enrolment09 e WHERE e.ItemIdGroup = 1 GROUP BY e.SchCd, e.Ac_Year) e "
              "ON e.SchCd = k.SchCd AND e.Ac_Year = k.Ac_Year")


def caste(first, last):
    cls = " + ".join(f"COALESCE(e.C{c}_B, 0) + COALESCE(e.C{c}_G, 0)" for c in range(first, last + 1))
    return CASTE_JOIN.replace("{cls}", cls), [("gen", "General", "COALESCE(e.g1, 0)"), ("sc", "SC", "COALESCE(e.g2, 0)"),
                                              ("st", "ST", "COALESCE(e.g3, 0)"), ("obc", "OBC", "COALESCE(e.g4, 0)")]


CASTE_ELE = caste(1, 8)
CASTE_SEC = caste(9, 12)
# The certificate: schools of the two years and their enrolment by medium of instruction
# (karvo_v_certenrmed, which the dispatcher builds first), classes 1-5 and 6-8.
CERT_JOIN = "LEFT JOIN karvo_v_certenrmed m ON m.SchCd = k.SchCd AND m.Ac_Year = k.Ac_Year"
CERT = [("enr15", "Enrolment / (1 - 5)", " + ".join(f"COALESCE(m.C{c}_B, 0) + COALESCE(m.C{c}_G, 0)" for c in range(1, 6))),
        ("enr68", "Enrolment / (6 - 8)", " + ".join(f"COALESCE(m.C{c}_B, 0) + COALESCE(m.C{c}_G, 0)" for c in range(6, 9))),
        ("tch", "Teachers", TCH)]

# family (lower case) -> (title, two years?, figures, extra join, the figure's heading over the counts)
F = {}


def fam(names, title, two, figures, join="", value="", test=None, common=False, split=None):
    for n in names.split():
        F[n.lower()] = dict(title=title, two=two, figures=figures, join=join, value=value, test=test, common=common,
                            split=split)


# A family whose places are split into rows by a school code: (the code, its code table, the
# table's code and name columns, the rows' heading, the word before a code the table lacks).
BY_CATEGORY = ("k.SchCat", "KARVO_SchCat", "SchCat_Id", "SchCat_Desc", "School Category", "Category")


fam("dw_rep_KeyVar_Compare", "C o m p a r e     -     K e y     V a r i a b l e s", True, [SCHOOLS] + KEYVAR)
fam("dw_rep_Enr_Compare", "C o m p a r e     -     E n r o l m e n t", True, [SCHOOLS] + ENROL)
fam("dw_rep_Tch_Compare", "C o m p a r e     -     T e a c h e r s", True, [SCHOOLS] + TEACH)
fam("dw_rep_CommonSchByMgt", "N u m b e r    o f    C o m m o n     S c h o o l s", False, MGT + [ALL], value="School Managements",
    common=True)
fam("dw_rep_enrbyclass_compare", "E n r o l m e n t    C o m p a r i s i o n     -     b y     c l a s s", True,
    [SCHOOLS] + TOTENR, TOTENR_JOIN)
fam("dw_rep_enrbyclass_compare2012", "E n r o l m e n t    C o m p a r i s i o n     -     b y     c l a s s", True,
    [SCHOOLS] + ENR09_1TO8, ENR09_JOIN)
fam("dw_rep_enrbyclass912_compare2012", "E n r o l m e n t    C o m p a r i s i o n     -     b y     c l a s s", True,
    [SCHOOLS, ("c1to5", "Class 1 to 5", " + ".join(f"COALESCE(e.C{c}, 0)" for c in range(1, 6))),
     ("c6to8", "Class 6 to 8", " + ".join(f"COALESCE(e.C{c}, 0)" for c in range(6, 9)))] + ENR09_9TO12, ENR09_ALL_JOIN)
fam("dw_rep_repbyclass_compare2012 dw_rep_Rptr_Compare",
    "R e p e a t e r s     C o m p a r i s i o n     -     b y     c l a s s", True, [SCHOOLS] + REP,
    REP09_JOIN + "\n        " + OLDREP_JOIN)
fam("dw_rep_certificate", "T A V O     C e r t i f i c a t e", True, [SCHOOLS] + CERT, CERT_JOIN)
fam("dw_rep_initialised_compare", "I n i t i a l i s e d     E n t i t i e s", False,
    [("clusters", "Clusters", "k.CluCd"), ("villages", "Villages", "k.VilCd"), SCHOOLS], value="Entities")
fam("dw_rep_SchByCat", "N u m b e r    o f    S c h o o l s     b y     C a t e g o r y", False, CAT + [ALL],
    value="School Categories")
fam("dw_rep_SchByCat_dst_qz dw_rep_SchByCat_cls_qz", "N u m b e r    o f    S c h o o l s     b y     C a t e g o r y",
    False, CAT_QZ + [ALL], value="School categories")
fam("dw_rep_SchByCat2012", "N u m b e r    o f    S c h o o l s     b y     C a t e g o r y", False, CAT2012 + [ALL],
    value="School categories")
fam("dw_rep_SchByMgt", "N u m b e r    o f    S c h o o l s     b y     M a n a g e m e n t", False, MGT + [ALL],
    value="School Managements")
fam("dw_rep_SchBySchType dw_rep_SchByType2012", "N u m b e r    o f    S c h o o l s     b y     S c h o o l     T y p e",
    False, TYPE + [ALL], value="Type of School")
fam("dw_rep_schwithoutcluster",
    "N u m b e r   o f   s c h o o l s   n o t   a t t a c h e d   w i t h   c l u s t e r", False,
    [SCHOOLS] + NO_CLUSTER, test="(k.CluCd IS NULL OR LENGTH(TRIM(k.CluCd)) <> 10)")
fam("dw_rep_EnrByCat", "E n r o l m e n t     by    S c h o o l     C a t e g o r y", False,
    [(c, h, f"{e} * ({ENR})") for c, h, e in CAT2012] + [("tot_cat", "Total / Enrolment", ENR)],
    value="School categories")
fam("dw_rep_TchByCat", "T e a c h e r s      by    S c h o o l     C a t e g o r y", False,
    [(c, h, f"{e} * ({TCH})") for c, h, e in CAT2012] + [("tot_cat", "Total / Teacher", TCH)],
    value="School categories")
fam("dw_rep_SchByCatMgt", "S c h o o l s     b y     C a t e g o r y     a n d     M a n a g e m e n t", False, MGT + [ALL],
    value="School Managements", split=BY_CATEGORY)
fam("dw_rep_schwithnoresponse dw_rep_schwithnoresponse2010 dw_rep_schwithnoresponse2012a",
    "S c h o o l s     w i t h     N o     R e s p o n s e", False, [SCHOOLS] + NO_RESPONSE, BLD,
    value="Schools with no response in")
fam("dw_rep_schwithnoresponse2012b", "S c h o o l s     w i t h     N o     R e s p o n s e   ( P a r t   2 )", False,
    [SCHOOLS] + NO_RESPONSE_B, BLD, value="Schools with no response in")
fam("dw_rep_schwithnoresponse2012c", "S c h o o l s     w i t h     N o     R e s p o n s e   ( P a r t   3 )", False,
    [SCHOOLS] + NO_RESPONSE_C, BLD, value="Schools with no response in")
fam("dw_rep_enr_compare_casteagemed dw_rep_enrcompare_casteage2012Ele",
    "E n r o l m e n t     b y     S o c i a l     C a t e g o r y   ( E l e m e n t a r y )", False,
    [SCHOOLS] + CASTE_ELE[1], CASTE_ELE[0], value="Enrolment (1 - 8)")
fam("dw_rep_enrcompare_casteage2012Sec",
    "E n r o l m e n t     b y     S o c i a l     C a t e g o r y   ( S e c .  /  H r .  S e c . )", False,
    [SCHOOLS] + CASTE_SEC[1], CASTE_SEC[0], value="Enrolment (9 - 12)")
for stem, figs in (("dw_rep_comparefacilities2012", FAC), ("dw_rep_Comparefacilities2012a", FAC2)):
    fam(stem, "S c h o o l s     w i t h     F a c i l i t i e s", False, [SCHOOLS] + [(c, h, flag(t)) for c, h, t in figs],
        BLD, value="Schools with")
for stem, figs in (("dw_rep_withoutfacilities2012", FAC), ("dw_rep_withoutfacilities2012a", FAC2)):
    fam(stem, "S c h o o l s     w i t h o u t     F a c i l i t i e s", False,
        [SCHOOLS] + [(c, h, flag(f"NOT ({t})")) for c, h, t in figs], BLD, value="Schools without")
fam("dw_rep_schoollist2012_fac", "S c h o o l s     w i t h     F a c i l i t i e s", False,
    [(c, h, flag(t)) for c, h, t in FAC + FAC2], BLD, value="Facilities")

# The rows of a member: (from, key of the school row, place columns, filter, name heading, totals label, sort)
def place(level, key, head):
    """A member whose rows are the places of `level`, from its place table (as "d"), joined to
    the schools' rows by the place's code `key` of a school's row."""
    code = f"d.{kit.LEVELS[level].key}"
    return (kit.source(level, alias="d"), key, code, [(code, "place_code"), (kit.name(level, alias="d"), "place_name")],
            head, kit.LEVELS[level].total)


UNITS = {
    "state": ("(SELECT SUBSTR(DistCd, 1, 2) StatCd, MAX(StatName) StatName FROM KARVO_District "
              "GROUP BY SUBSTR(DistCd, 1, 2)) d", "SUBSTR(k.SchCd, 1, 2)", "d.StatCd",
              [("d.StatCd", "place_code"), ("d.StatName", "place_name")], "State", None),
    "dst": place("dst", kit.code("dst", "k.SchCd"), "District Name"),
    "blk": place("blk", "k.BlkCd", "Block Name"),
    "cls": place("cls", "k.CluCd", "Cluster Name"),
    "sch": (None, "k.SchCd", None, [("s.PlaceKey", "place_code"), ("MAX(s.SchName)", "place_name")], "School Name",
            "All Schools"),
    "year": (None, "k.Ac_Year", None, [("s.PlaceKey", "place_code"), ("s.PlaceKey", "place_name")], "Year", "All Years"),
}


def unit_of(name, first_arg):
    n = name.lower()
    if n.endswith("_ts") or n.endswith("_ts_g"):
        return "year"
    if "schoollist" in n:  # the list of the schools of the place, one row each
        return "sch"
    for suffix, unit in (("_state", "state"), ("_allblk", "blk"), ("_dst", "dst"), ("_blk", "blk"), ("_cls", "cls"),
                         ("_sch", "sch"), ("_list", "sch")):
        if suffix in n:
            return unit
    return "dst"


def write(leaf, place_arg=None):
    f = family_of(leaf)
    name = leaf.layout
    args = [(kit.arg_name(v) or v, t) for v, t in leaf.args]
    if place_arg:
        args[0] = (place_arg, args[0][1])
    names = [a for a, _ in args]
    has = lambda a: a in names
    unit = unit_of(name, names[0] if names else None)
    frm, key, pkey, pcols, head, total = UNITS[unit]
    two = f["two"]
    # the year of the rows: the year, or for the facilities codes the year before; two years: both
    cur = ":TYear" if has("TYear") else (":Prev_Year" if has("Prev_Year") else None)
    years = []
    if two:
        years = [(":Prev_Year", "_p", " Prev_Year "), (":TYear", "", " TYear ")]
    elif cur:
        years = [(cur, "", None)]
    where = ["COALESCE(k.SchStatus, 1) = 0"]
    if unit != "year":
        where.append("k.Ac_Year IN (" + ", ".join(y for y, _, _ in years) + ")" if years else "1 = 1")
    if f["common"]:
        where.append("k.SchCd IN (SELECT p.SchCd FROM KARVO_KeyVar p WHERE p.Ac_Year = :Prev_Year "
                     "AND COALESCE(p.SchStatus, 1) = 0)")
    loc = names[0] if names and names[0] in ("TDistCd", "TBlkCd", "TCluCd", "TCode") else None
    if loc:
        # a district or block code begins the school's code, a cluster code its cluster's
        where.append(f"(k.SchCd LIKE COALESCE(:{loc}, '') || '%' OR k.CluCd LIKE COALESCE(:{loc}, '') || '%')")
    where += kit.selection_filters("k", names, group=dict(args).get("TMgt") == "number list")
    if f["test"]:
        where.append(f["test"])
    figs = f["figures"]
    inner_cols = [f"{key} PlaceKey", "k.Ac_Year Ac_Year", "k.SchCd SchCd", "MAX(k.SchName) SchName"]
    split = f["split"]
    if split:
        inner_cols.append(f"MAX({split[0]}) SplitKey")
    for c, _, e in figs:
        if e in ("k.CluCd", "k.VilCd"):
            inner_cols.append(f"MAX({e}) {c}")
        elif e == ONE:
            continue
        else:
            inner_cols.append(f"SUM({e}) {c}")
    inner = ("SELECT " + ", ".join(inner_cols) +
             "\n      FROM KARVO_KeyVar k\n        LEFT JOIN KARVO_R_AnaRepByMCR r ON r.SchCd = k.SchCd AND r.Ac_Year = k.Ac_Year"
             + ("\n        " + f["join"] if f["join"] else "") +
             "\n      WHERE " + "\n        AND ".join(where) + f"\n      GROUP BY {key}, k.Ac_Year, k.SchCd")
    out_cols = []
    for c, _, e in figs:
        for y, tag, _ in years or [(None, "", None)]:
            cond = f"s.Ac_Year = {y}" if y and unit != "year" else "1 = 1"
            if e == ONE:
                out_cols.append((f"COUNT(DISTINCT CASE WHEN {cond} THEN s.SchCd END)", c + tag))
            elif e in ("k.CluCd", "k.VilCd"):
                out_cols.append((f"COUNT(DISTINCT CASE WHEN {cond} THEN s.{c} END)", c + tag))
            else:
                out_cols.append((f"COALESCE(SUM(CASE WHEN {cond} THEN s.{c} END), 0)", c + tag))
    # the heading's category and management: the code table's row of the code, or of 0 for all
    captions = []
    if has("TCat"):
        captions.append(("(SELECT c.SchCat_Desc FROM KARVO_SchCat c "
                         "WHERE c.SchCat_Id = COALESCE(CAST(:TCat AS INTEGER), 0))", "schcat_desc"))
    if has("TMgt") and dict(args)["TMgt"] != "number list":
        captions.append(("(SELECT m.SchMgt_Desc FROM KARVO_SchMgt m "
                         "WHERE m.SchMgt_Id = COALESCE(CAST(:TMgt AS INTEGER), 0))", "schmgt_desc"))
    split_cols, split_join, split_group = [], "", ""
    if split:
        _, table, code, desc, _, word = split
        # a place without schools keeps one row, without a name of the split
        split_cols = [("s.SplitKey", "split_code"),
                      (f"CASE WHEN MAX(s.SchCd) IS NULL THEN '' ELSE COALESCE(MAX(sp.{desc}), "
                       f"'{word} ' || CAST(s.SplitKey AS VARCHAR(4)), 'Not Recorded') END", "split_name")]
        split_join = f"\n  LEFT JOIN {table} sp ON sp.{code} = s.SplitKey"
        split_group = ", s.SplitKey"
    sel = [f"{e} {n}" for e, n in pcols + captions + split_cols] + [f"{e} {n}" for e, n in out_cols]
    if frm:
        lfilter = ""
        if unit in ("blk", "cls") and loc:
            lfilter = f"\nWHERE {pkey} LIKE COALESCE(:{loc}, '') || '%'"
        elif unit == "dst" and loc:
            lfilter = f"\nWHERE {pkey} LIKE COALESCE(:{loc}, '') || '%'"
        group = "\nGROUP BY " + ", ".join(e for e, _ in pcols) + split_group
        sql = (f"SELECT {', '.join(sel)}\nFROM {frm}\n  LEFT JOIN ({inner}) s ON s.PlaceKey = {pkey}" + split_join +
               lfilter + group)
    else:
        sql = f"SELECT {', '.join(sel)}\nFROM ({inner}) s{split_join}\nGROUP BY s.PlaceKey{split_group}"
    # the page
    lines = []
    body = []
    body.append(f"name: {name}")
    body.append("style: tabular")
    body.append("orientation: landscape")
    body.append("arguments:" if args else "arguments: []")
    for a, t in args:
        body.append(f"  - {{name: {a}, type: {t}}}")
    body.append("sql: |")
    body += ["  " + line for line in sql.split("\n")]
    body.append("columns:")
    body.append("  - {name: place_code, type: string}")
    body.append("  - {name: place_name, type: string}")
    for _, n in captions:
        body.append(f"  - {{name: {n}, type: string}}")
    if split:
        # the place stands over its rows, the split's code beside their names: a save heads both
        place_word = {"dst": "District", "blk": "Block", "cls": "Cluster"}.get(unit, "Place")
        body[-2 - len(captions)] = f"  - {{name: place_code, type: string, label: {q(place_word + ' Code')}}}"
        body.append(f"  - {{name: split_code, type: number, label: {q(word + ' Code')}}}")
        body.append("  - {name: split_name, type: string}")
    for _, n in out_cols:
        body.append(f"  - {{name: {n}, type: number, format: \"#,##0\"}}")
    # a split family shows its place over each group of rows, the rows named by the split
    places = ["split_name"] if split else ["place_code", "place_name"]
    grid = places + [n for _, n in out_cols]
    body.append(f"grid: [{', '.join(grid)}]")
    if split:
        body.append("groups:")
        body.append("  - by: [place_code]")
        body.append("    header:")
        body.append(obj(text=head.replace(" Name", "") + " :").replace("    - ", "      - ", 1))
        body.append(obj(column="place_name").replace("    - ", "      - ", 1))
        body.append("    trailer:")
        body.append(obj(text="Total", over="split_name").replace("    - ", "      - ", 1))
        for _, n in out_cols:
            body.append(obj(expression=f"Sum( {n} for group 1 )", name=f"g_{n}", format="#,##0", align="right",
                            over=n).replace("    - ", "      - ", 1))
    hdr = [kit.table_no(), obj(text=f["title"], name="title_t", align="center")]
    row = 1
    sub = []
    if has("TYear") and not two:
        sub += kit.year(row)
    if two:
        sub += kit.year(row) + [obj(text="Previous Year :", row=row), obj(expression=" Prev_Year ", name="prev_year_c", row=row)]
    elif has("Prev_Year"):
        sub += kit.year(row, " Prev_Year ")
    if unit == "year":
        sub += [obj(text="Time Series", row=row)]
    hdr += sub
    row += 1
    if has("TCat"):
        hdr += kit.category(row, "schcat_desc")
    if has("TMgt") and dict(args)["TMgt"] == "number list":
        hdr += kit.management(row, mark=True)
    elif has("TMgt"):
        hdr += kit.management(row, "schmgt_desc", mark=True)
    else:
        hdr += kit.management(row, text=kit.code_text("management", 0), mark=True)
    if has("TRur"):
        hdr += kit.area(row)
    row += 1
    if loc:
        hdr += [obj(text={"TDistCd": kit.caption("dst"), "TBlkCd": kit.caption("blk"), "TCluCd": kit.caption("cls"), "TCode": "Place :"}[loc],
                    row=row),
                obj(expression=f"If( IsNull( {loc} ) Or {loc} = '', 'All', {loc} )", name="place_c", row=row)]
        row += 1
    # headings: the place, then each figure (two years: over its pair)
    two_lines = two or bool(f["value"])
    if split:
        hdr.append(obj(text=split[4], name="stat_t", row=row, rows=2 if two_lines else 1, over="split_name"))
    else:
        hdr.append(obj(text="Code", row=row, rows=2 if two_lines else 1, over="place_code"))
        hdr.append(obj(text=head, name="stat_t", row=row, rows=2 if two_lines else 1, over="place_name"))
    if two:
        for c, h, _ in figs:
            hdr.append(obj(text=h.replace(" / ", "\r"), row=row, over=[c + "_p", c]))
            hdr.append(obj(expression=" Prev_Year ", row=row + 1, over=c + "_p"))
            hdr.append(obj(expression=" TYear ", row=row + 1, over=c))
    elif f["value"]:
        spans = [c for c, _, e in figs]
        firsts = [c for c, _, e in figs if e != ONE and c != "tot_cat"]
        hdr.append(obj(text=f["value"], row=row, over=[firsts[0], firsts[-1]] if len(firsts) > 1 else firsts[0]))
        for c, h, e in figs:
            if e == ONE or c == "tot_cat":
                hdr.append(obj(text=h.replace(" / ", "\r"), row=row, rows=2, over=c))
            else:
                hdr.append(obj(text=h.replace(" / ", "\r"), row=row + 1, over=c))
    else:
        for c, h, _ in figs:
            hdr.append(obj(text=h.replace(" / ", "\r"), row=row, over=c))
    det = [obj(column="split_name")] if split else [obj(column="place_code"), obj(column="place_name")]
    for _, n in out_cols:
        if two and not n.endswith("_p"):
            det.append(obj(column=n, background=f"If( {n}_p > {n}, {GREY}, {WHITE} )", align="right"))
        else:
            det.append(obj(column=n, align="right"))
    summ = [obj(text=total or "Total", over=["split_name", "split_name"] if split else ["place_code", "place_name"])]
    for _, n in out_cols:
        summ.append(obj(expression=f"Sum( {n} for all )", name=f"s_{n}", format="#,##0", align="right", over=n))
    body.append("bands:")
    body.append("  header:")
    body += hdr
    body.append("  detail:")
    body += det
    # one state, or the years as rows: a count of schools added over the years counts each school
    # once a year, so no total
    if unit not in ("state", "year"):
        body.append("  summary:")
        body += summ
    body += footer()
    body.append('sort: "place_code A, split_code A"' if split else 'sort: "place_code A"')
    kit.write("host", name, body)


def family_of(leaf):
    """The figures of the longest family name the layout's name begins with."""
    n = leaf.layout.lower()
    for key in sorted(F, key=len, reverse=True):
        if n.startswith(key):
            return F[key]
    raise SystemExit(f"compare.py: no figures for {leaf.layout} (family {leaf.base})")


def main():
    # names another dispatcher builds are that dispatcher's layouts
    others = set()
    for table in ("sch", "enr", "tch", "master", "repcards", "consistency", "relka", "edi"):
        for l in leaves.read(table):
            others.add(l.layout.lower())
    held = set()
    source = os.environ.get("TAVO_LAYOUT_SOURCE", "")
    for root in [source, kit.root()]:
        if root and os.path.isdir(root):
            for lib in os.listdir(root):
                d = os.path.join(root, lib)
                if os.path.isdir(d):
                    held |= {f[:-5].lower() for f in os.listdir(d) if f.endswith(".yaml")}
    by_name = {}
    for leaf in leaves.read("compare"):
        n = leaf.layout.lower()
        if n not in others and n not in held:
            by_name.setdefault(n, []).append(leaf)
    for n, group in by_name.items():
        # one layout, one list of arguments: every leaf of a name passes the same kinds of value in
        # the same places (a null place where the others pass a place's code); a leaf may pass more
        # values after them, which a retrieval ignores, so the layout declares the shortest list
        group.sort(key=lambda l: (len(l.args), not (l.args and l.args[0][0] in ("isdistcd", "isblk", "iscls"))))
        shortest = tuple(t for _, t in group[0].args)
        for l in group:
            if tuple(t for _, t in l.args)[:len(shortest)] != shortest:
                raise SystemExit(f"compare.py: {l.layout} is passed {l.args} and {group[0].args}")
        # a name some leaves pass a district and others a cluster code takes any place's code
        firsts = {l.args[0][0] for l in group if l.args}
        write(group[0], "TCode" if len(firsts & {"isdistcd", "isblk", "iscls"}) > 1 else None)


if __name__ == "__main__":
    main()
