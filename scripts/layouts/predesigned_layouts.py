#!/usr/bin/env python3
# Writes the pre-designed viewer's layouts (the viewer w_report and the batch save) into
# <root>/viewdesk/<name>.yaml, one per name of build/leaves/predesigned.tsv (`tavo_leaves predesigned`:
# every row of the viewer's decision tables, then the batch's), each declaring the arguments of
# the first row that names it, in the order passed, and the heading objects every row of the name
# writes. The build runs it (generate.py) with the generated root as its argument; edit this script, not its output.
#   predesigned_layouts.py ROOT
#
# What a layout shows comes from its name: the prefix gives the rows (dw_s_ one row per
# management, or per school category where the columns are the managements; dw_d_ one row per
# district, or per block of the location where a start, a length and a location code are passed;
# dw_b_ one row per block; Dw5_ one row per compiled year), the stem the topic (TOPICS below: the
# builder table it sums and its columns), and a stem ending in 7 counts the classes of a cycle
# whose primary stage ends at class 4. The title is the pre-designed catalogue's title of the
# first code that names the layout (predesigned_catalogue.tsv beside the leaves). A name is
# written as its first row writes it; a name that a hand-written file holds is the file's.
import os, sys
sys.dont_write_bytecode = True  # no cache folder in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import leaves
import tabular as kit


# ---------------------------------------------------------------- the columns of a topic
# A column is (name, heading, expression): an aggregate over the builder table's row x.


def pivot(column, measure, codes):
    return [(f"c{i}", heading, f"SUM(CASE WHEN x.{column} {cond} THEN x.{measure} ELSE 0 END)")
            for i, (cond, heading) in enumerate(codes, 1)]


def sums(cols):
    return [(f"c{i}", heading, f"SUM(x.{col})") for i, (col, heading) in enumerate(cols, 1)]


def last_class(seven):
    """The classes of the cycle: 1 to 7 where the primary stage ends at class 4, else 1 to 8."""
    return 7 if seven else 8


def class_sum(first, last, sexes="BG"):
    return " + ".join(f"x.C{c}{s}" for s in sexes for c in range(first, last + 1))


def by_class(seven):
    return [(f"c{c}", f"Class {c}", f"SUM({class_sum(c, c)})") for c in range(1, last_class(seven) + 1)]


def managements(measure):
    return pivot("SchMgt", measure, [("= 1", "Department of Education"), ("= 2", "Tribal Welfare Department"),
                                     ("= 3", "Local Body"), ("= 4", "Private Aided"), ("= 5", "Private Unaided"),
                                     ("= 6", "Others"), ("= 7", "Central Government"), ("= 8", "Unrecognised"),
                                     ("NOT BETWEEN 1 AND 8", "Not recorded")])


def sex_bands(prefix, headings):
    """Men and women of each band, then the teachers of every band whose sex is not recorded (the
    builders' U bands): the columns count every teacher."""
    out = []
    for k, h in enumerate(headings, 1):
        for s, word in (("M", "Male"), ("F", "Female")):
            out.append((f"c{len(out) + 1}", f"{h}\r{word}", f"SUM(x.{prefix}{k}{s})"))
    unrecorded = " + ".join(f"x.{prefix}{k}U" for k in range(1, len(headings) + 1))
    out.append((f"c{len(out) + 1}", "Sex not\rrecorded", f"SUM({unrecorded})"))
    return out


def sex_totals(prefix, headings):
    """The teachers of each band, of every sex (recorded or not)."""
    return [(f"c{i}", h, f"SUM(x.{prefix}{i}M + x.{prefix}{i}F + x.{prefix}{i}U)") for i, h in enumerate(headings, 1)]


QUALIFICATIONS = ["JBT / PTT", "B.Ed. or equivalent", "M.Ed. or equivalent", "Other professional", "None",
                  "Pursuing a course", "Not recorded"]
CATEGORIES = ["Head teacher", "Acting head teacher", "Teacher", "Para teacher", "Part time teacher",
              "Community teacher", "Language teacher", "Others", "Not recorded"]


def castes(seven):
    out = []
    for g, group in enumerate(["General", "SC", "ST", "OBC"], 1):
        for s, word in (("B", "Boys"), ("G", "Girls")):
            out.append((f"c{len(out) + 1}", f"{group}\r{word}",
                        f"SUM(CASE WHEN x.ItemCode = {g} THEN {class_sum(1, last_class(seven), s)} ELSE 0 END)"))
    return out


def ages(seven):
    every = class_sum(1, last_class(seven))
    out = [("c1", "5 and\rbelow", f"SUM(CASE WHEN x.ItemCode <= 5 THEN {every} ELSE 0 END)")]
    for a in range(6, 15):
        out.append((f"c{len(out) + 1}", str(a), f"SUM(CASE WHEN x.ItemCode = {a} THEN {every} ELSE 0 END)"))
    out.append((f"c{len(out) + 1}", "15 and\rabove", f"SUM(CASE WHEN x.ItemCode >= 15 THEN {every} ELSE 0 END)"))
    return out


def exams(seven):
    out = []
    for cls, heading in (("x.C5B + x.C5G", "Class 5"), ("x.C7B + x.C7G + x.C8B + x.C8G", "Class 7 / 8")):
        for w, what in enumerate(["Appeared", "Passed", "Passed with\r60% or more"], 1):
            out.append((f"c{len(out) + 1}", f"{heading}\r{what}",
                        f"SUM(CASE WHEN x.ItemCode = {w} THEN {cls} ELSE 0 END)"))
    return out


def bed(seven):
    return [("c1", "Primary\rBoys", f"SUM({class_sum(1, 5, 'B')})"),
            ("c2", "Primary\rGirls", f"SUM({class_sum(1, 5, 'G')})"),
            ("c3", "Upper Primary\rBoys", f"SUM({class_sum(6, 8, 'B')})"),
            ("c4", "Upper Primary\rGirls", f"SUM({class_sum(6, 8, 'G')})")]


def facilities(with_schools):
    c = [("Water", "Drinking\rwater"), ("Toilet", "Toilet"), ("GToilet", "Girls'\rtoilet"),
         ("Electric", "Electricity"), ("Ramps", "Ramps"), ("PGround", "Playground"), ("BndryWall", "Boundary\rwall")]
    return sums(([("Schools", "Schools")] if with_schools else []) + c)


def fixed(cols):
    return lambda seven: cols


def topic(table, cols=None, total=False, **kw):
    """What a stem shows: the builder table, its columns (of the cycle's seven classes or eight),
    a filter on x beside the arguments' tests, a Total column (the sum of the columns), the
    columns as shares of the row's total (percent), the state's rows as school categories where
    the columns are managements (state_by_category), a ratio "num/den" of two columns, a second row
    key of x with its heading (extra_key, extra_heading), the kind of page and a line under the
    title (note)."""
    t = dict(table=table, cols=cols, filter="", total=total, percent=False, state_by_category=False, ratio="",
             extra_key="", extra_heading="", kind="counts", note="")
    t.update(kw)
    return t


CATEGORY_CODES = [("= 1", "Primary\ronly"), ("= 2", "Primary with\rUpper Primary"), ("= 3", "Primary to\rHigher Secondary"),
                  ("= 4", "Upper Primary\ronly"), ("= 5", "Upper Primary to\rHigher Secondary"),
                  ("= 6", "Primary to\rSecondary"), ("= 7", "Upper Primary\rto Secondary"),
                  ("NOT BETWEEN 1 AND 7", "Not recorded")]
ROOMS = [("R0", "No\rclassroom"), ("R1", "1\rclassroom"), ("R2", "2\rclassrooms"), ("R3", "3\rclassrooms"),
         ("R4", "4\rclassrooms"), ("R5", "5 classrooms\rand more"), ("R9", "Not\rrecorded")]


def enrolment_by_management(seven):
    return [(n, h, e.replace("x.EnrB", "(x.EnrB + x.EnrG)", 1)) for n, h, e in managements("EnrB")]


def item(code, cols, total, **kw):
    return topic("KARVO_P_Enr", cols, total, filter=f"x.Item = '{code}'", **kw)


def social_groups(seven):
    out = []
    for g, h in (("GEN", "General"), ("SC", "SC"), ("ST", "ST"), ("OBC", "OBC")):
        for age, ah in (("610", "6 - 10"), ("1113", "11 - 13")):
            out.append((f"c{len(out) + 1}", f"{h}\r{ah}", f"SUM(x.{g}{age}B + x.{g}{age}G)"))
    return out


VILLAGE_POPULATION_NOTE = "Minorities, counted within the social groups, are not shown apart."

# The topic of each stem, by the stem in lower case.
TOPICS = {
    # schools, teachers, classrooms, enrolment
    "st_agg": topic("KARVO_P_Aggr", fixed([("c1", "Schools", "SUM(x.Schools)"), ("c2", "Classrooms", "SUM(x.ClRooms)"),
                                           ("c3", "Teachers", "SUM(x.Tch)"), ("c4", "Boys", "SUM(x.EnrB)"),
                                           ("c5", "Girls", "SUM(x.EnrG)")])),
    "ptr": topic("KARVO_P_Aggr", fixed([("c1", "Teachers", "SUM(x.Tch)"), ("c2", "Enrolment", "SUM(x.EnrB + x.EnrG)")]),
                 ratio="c2/c1"),
    "enr_mgt": topic("KARVO_P_Aggr", enrolment_by_management, True),
    "bed": topic("KARVO_P_Bed", bed, True),
    "enr_class": topic("KARVO_P_Bed", by_class, True),
    # schools by category, management and type
    "sch_cat": topic("KARVO_P_SchCat", fixed(pivot("SchCat", "Schools", CATEGORY_CODES)), True),
    "stsummary": topic("KARVO_P_SchCat", fixed(pivot("SchCat", "Schools", [
        ("= 1", "Primary\ronly"), ("IN (2, 3, 6)", "Primary with\rUpper Primary"), ("= 4", "Upper Primary\ronly"),
        ("IN (5, 7)", "Upper Primary with\rSecondary"), ("NOT BETWEEN 1 AND 7", "Not recorded")])), True),
    "sch_mgt": topic("KARVO_P_SchCat", fixed(managements("Schools")), True, state_by_category=True),
    "sch_type": topic("KARVO_P_SchCat", fixed(pivot("SchType", "Schools", [
        ("= 1", "Boys"), ("= 2", "Girls"), ("= 3", "Co-educational"), ("NOT BETWEEN 1 AND 3", "Not recorded")])), True),
    # distributions of schools
    "sch_wrkdays": topic("KARVO_P_SchWrk", fixed(sums([
        ("W1", "Below 180\rdays"), ("W2", "180 - 199\rdays"), ("W3", "200 - 219\rdays"), ("W4", "220 days\rand more"),
        ("W9", "Not\rrecorded")])), True),
    "schnotinspected": topic("KARVO_P_SchInsp", fixed(sums([("Inspected", "Inspected"), ("NotInsp", "Not inspected")])),
                             True),
    "sch_tch": topic("KARVO_P_SchTch", fixed(sums([
        ("T0", "No\rteacher"), ("T1", "1\rteacher"), ("T2", "2\rteachers"), ("T3", "3\rteachers"), ("T4", "4\rteachers"),
        ("T5", "5 teachers\rand more")])), True),
    "sch_clrooms": topic("KARVO_P_SchCls", fixed(sums(ROOMS)), True),
    "per_sch_clrooms": topic("KARVO_P_SchCls", fixed(sums(ROOMS)), True, percent=True),
    "cndclass": topic("KARVO_P_SchCls", fixed(sums([
        ("ClGood", "Good"), ("ClMinor", "Needing minor\rrepair"), ("ClMajor", "Needing major\rrepair")])), True),
    "cndother": topic("KARVO_P_SchCls", fixed(sums([("WithOth", "Schools with\rother rooms"), ("OthRooms", "Other\rrooms")]))),
    "sch_bld": topic("KARVO_P_SchCls", fixed(sums([
        ("Bld1", "Private"), ("Bld2", "Rented"), ("Bld3", "Government"), ("Bld4", "Government school in\ra rent-free building"),
        ("Bld5", "No\rbuilding"), ("Bld9", "Not\rrecorded")])), True),
    "schbyenr": topic("KARVO_P_SchEnr", fixed(sums([
        ("E1", "No\rpupil"), ("E2", "1 - 50"), ("E3", "51 - 100"), ("E4", "101 - 200"), ("E5", "201 - 500"),
        ("E6", "Above\r500")])), True),
    "selind": topic("KARVO_P_SelInd", fixed(sums([
        ("Schools", "Schools"), ("Water", "Drinking\rwater"), ("GToilet", "Girls'\rtoilet"), ("Electric", "Electricity"),
        ("Ramps", "Ramps"), ("SingleTch", "Single-teacher\rschools"), ("Enr40", "More than 40\rpupils a teacher")]))),
    "sch_fac_only": topic("KARVO_P_SelInd", fixed(facilities(False))),
    "sch_fac": topic("KARVO_P_SelInd", fixed(facilities(True))),
    # teachers
    "tchprofile_byage": topic("KARVO_P_TchAge", fixed(sex_bands("A", [
        "Below 25", "25 - 34", "35 - 44", "45 - 54", "55 and above", "Not recorded"])), True),
    "tch_profqual": topic("KARVO_P_TchQual", fixed(sex_totals("Q", QUALIFICATIONS)), True),
    "per_tch_profqual": topic("KARVO_P_TchQual", fixed(sex_totals("Q", QUALIFICATIONS)), True, percent=True),
    "tchprofile_cat": topic("KARVO_P_TchQual", fixed(sex_totals("K", CATEGORIES)), True),
    "tch_trn": topic("KARVO_P_TchQual", fixed(sex_totals("N", [
        "Trained\rat BRC", "Trained\rat CRC", "Trained\rat DIET", "Other\rtraining", "Not\rtrained", "All\rteachers"])),
        note="A teacher trained at more than one place is counted at each."),
    # enrolment items
    "rptrbycls": item("RPT", by_class, True),
    "rptrcls": item("RPT", by_class, True),  # the batch's shorter name of the district's 7-class variant
    "enr_med_cls": item("MED", by_class, True, extra_key="ItemCode", extra_heading="Medium"),
    "enr_age": item("AGE", ages, True),
    "per_enr_age": item("AGE", ages, True, percent=True),
    "examresult": item("EXAM", exams, False),
    "enrsummary_caste": item("CASTE", castes, True),
    "enr_caste": item("CASTE", castes, True),
    "enr_disb": item("DISB", by_class, True),
    "newadm": item("NEW", by_class, True),
    # lists
    "schlist": topic("KARVO_P_School", kind="school list"),
    "sch_incon": topic("KARVO_P_School", kind="inconsistent"),
    "distlist_havingdata": topic("KARVO_P_School", kind="district list"),
    "tchlist": topic("KARVO_P_School", kind="teacher list"),
    # villages
    "vilsummary": topic("KARVO_P_Village", fixed([
        ("c1", "Villages", "COUNT(*)"), ("c2", "With a\rschool", "SUM(CASE WHEN x.Schools > 0 THEN 1 ELSE 0 END)"),
        ("c3", "Without a\rschool", "SUM(CASE WHEN x.Schools > 0 THEN 0 ELSE 1 END)"), ("c4", "Schools", "SUM(x.Schools)"),
        ("c5", "Children\r6 - 10", "SUM(x.Pop610B + x.Pop610G)"), ("c6", "Children\r11 - 13", "SUM(x.Pop1113B + x.Pop1113G)")]),
        kind="villages"),
    "hab": topic("KARVO_P_Village", fixed([
        ("c1", "Villages", "COUNT(*)"), ("c2", "With a primary\rschool", "SUM(CASE WHEN x.PrSchools > 0 THEN 1 ELSE 0 END)"),
        ("c3", "With an upper\rprimary school", "SUM(CASE WHEN x.UpSchools > 0 THEN 1 ELSE 0 END)"),
        ("c4", "Without a\rschool", "SUM(CASE WHEN x.Schools > 0 THEN 0 ELSE 1 END)")]), kind="villages"),
    "ppf": topic("KARVO_P_Village", fixed([
        ("c1", "Children 6 - 10 in villages\rwith a primary school",
         "SUM(CASE WHEN x.PrSchools > 0 THEN x.Pop610B + x.Pop610G ELSE 0 END)"),
        ("c2", "Children 6 - 10 in villages\rwithout a primary school",
         "SUM(CASE WHEN x.PrSchools > 0 THEN 0 ELSE x.Pop610B + x.Pop610G END)"),
        ("c3", "Children 11 - 13 in villages\rwith an upper primary school",
         "SUM(CASE WHEN x.UpSchools > 0 THEN x.Pop1113B + x.Pop1113G ELSE 0 END)"),
        ("c4", "Children 11 - 13 in villages\rwithout an upper primary school",
         "SUM(CASE WHEN x.UpSchools > 0 THEN 0 ELSE x.Pop1113B + x.Pop1113G END)")]), kind="villages"),
    "pop": topic("KARVO_P_VilPop", social_groups, True, kind="village population", note=VILLAGE_POPULATION_NOTE),
    "nfe": topic("KARVO_P_VilOut", social_groups, True, kind="village out of school", filter="x.Kind = 'DROP'",
                 note=VILLAGE_POPULATION_NOTE),
    "neverenrol": topic("KARVO_P_VilOut", social_groups, True, kind="village out of school",
                        filter="x.Kind = 'NEVER'", note=VILLAGE_POPULATION_NOTE),
}
COUNTS = {"counts", "villages", "village population", "village out of school"}

# ---------------------------------------------------------------- names


def parse(name):
    """(prefix, topic, seven) of a name: prefix 's', 'd', 'b', '5' or '' (dw_distlist_havingdata);
    None for a name of no topic."""
    low = name.lower()
    for start, prefix in (("dw5_", "5"), ("dw_s_", "s"), ("dw_d_", "d"), ("dw_b_", "b"), ("dw_", "")):
        if low.startswith(start):
            rest = low[len(start):]
            break
    else:
        return None
    if rest in TOPICS:
        return prefix, TOPICS[rest], False
    if rest.endswith("7") and rest[:-1] in TOPICS:
        return prefix, TOPICS[rest[:-1]], True
    return None


# The layout's names for the values a row passes; the constants name the range a location
# code is cut to (its start and length) or the bounds of a range of codes.
NAMES = {"tcat1": "tcat1", "tcat2": "tcat2", "tmgt1": "tmgt1", "tmgt2": "tmgt2", "trur1": "trur1", "trur2": "trur2",
         "trur3": "trur3", "ttchcat1": "ttchcat1", "ttchcat2": "ttchcat2", "isyear": "isyear", "gphase": "gphase",
         "tprlimit": "tprlimit", "tstatcd": "loc", "1": "start", "2": "len", "4": "len", "6": "len", "49": "lo",
         "50": "lo", "81": "lo", "80": "hi", "100": "hi"}


def arguments_of(leaf):
    """[(name, number)] of the arguments the leaf passes, in order. A row that cuts a location
    code (passes a start) names the district or block code it passes `loc`."""
    located = any(value == "1" for value, _ in leaf.args)
    out = []
    for value, typ in leaf.args:
        if value in ("isdistcd", "alldist"):
            name = "loc" if located else "isdistcd"
        elif value == "isblk":
            name = "loc" if located else "isblk"
        elif value in NAMES:
            name = NAMES[value]
        else:
            raise SystemExit(f"predesigned_layouts.py: {leaf.layout} (code {leaf.code}): no argument is known for '{value}'")
        out.append((name, typ != "string"))
    return out


def has(args, name):
    return any(n == name for n, _ in args)


def heading_objects(rows):
    """The text objects the rows of a name write their headings into, each once, in order."""
    out = []
    for leaf in rows:
        _, _, headings = leaf.selection.partition("headings=")
        for h in headings.split(",") if headings else []:
            obj = h.split("=", 1)[0]
            if obj not in out:
                out.append(obj)
    return out


# ---------------------------------------------------------------- texts


yq = kit.q


# The selection, as the page states it: a part for each argument passed, in this order.
SELECTION = [
    ("isyear", "'Academic Year : ' + isyear"),
    ("gphase", "If(IsNull(gphase), 'All phase groups', If(gphase = '', 'All phase groups', 'Phase group : ' + gphase))"),
    ("tmgt1", "'Management : ' + If(IsNull(tmgt1), 'All', If(tmgt1 <> tmgt2, 'All', If(tmgt1 = 1, 'Department of Education', "
              "If(tmgt1 = 2, 'Tribal Welfare Department', If(tmgt1 = 3, 'Local Body', If(tmgt1 = 4, 'Private Aided', "
              "If(tmgt1 = 5, 'Private Unaided', If(tmgt1 = 6, 'Others', String(tmgt1))))))))) "),
    ("tcat1", "'School stage : ' + If(IsNull(tcat1), 'All', If(tcat1 = 1 And tcat2 = 1, 'Primary', If(tcat1 = 4 And tcat2 = 5, "
              "'Upper Primary', If(tcat1 = 2 And tcat2 = 3, 'Total Elementary', If(tcat1 = 1 And tcat2 = 9, 'All', "
              "'Categories ' + String(tcat1) + ' - ' + String(tcat2))))))"),
    ("trur1", "'Area : ' + If(IsNull(trur1), 'All', If(trur1 <> trur2, 'All', If(trur1 = 1, 'Rural', If(trur1 = 2, 'Urban', "
              "String(trur1)))))"),
    ("ttchcat1", "'Teachers : ' + If(IsNull(ttchcat1), 'All', If(ttchcat1 <> ttchcat2, 'All', 'Category ' + String(ttchcat1)))"),
    ("tprlimit", "'Primary stage ends at class ' + If(IsNull(tprlimit), '5', String(tprlimit))"),
]
# The tests of the arguments on the builder table's row x: the year's, those of a table of
# schools' rows (category, management, area, phase group) and those of the place.
YEAR_TESTS = [("isyear", "x.Ac_Year = :isyear")]
SCHOOL_TESTS = [
    ("tcat1", "(:tcat1 IS NULL OR x.SchCat BETWEEN :tcat1 AND :tcat2)"),
    ("tmgt1", "(:tmgt1 IS NULL OR x.SchMgt BETWEEN :tmgt1 AND :tmgt2)"),
    ("trur1", "(:trur1 IS NULL OR x.RurUrb IN (:trur1, :trur2, :trur3))"),
    ("gphase", "(COALESCE(:gphase, '') = '' OR x.Phase = :gphase)"),
]
PLACE_TESTS = [
    ("isdistcd", "x.DistCd LIKE COALESCE(:isdistcd, '') || '%'"),
    ("isblk", "x.BlkCd = :isblk"),
    ("loc", "x.BlkCd LIKE COALESCE(:loc, '') || '%'"),
]


def passed(args, table):
    """The texts of a table of (argument, text) whose argument is passed, in the table's order."""
    return [text for name, text in table if has(args, name)]


def selection_expression(args):
    return " + '     ' + ".join(passed(args, SELECTION)) or "'Every compiled academic year'"


def argument_tests(args, school_grain):
    return passed(args, YEAR_TESTS + (SCHOOL_TESTS if school_grain else [])) + passed(args, PLACE_TESTS)


def where_of(tests):
    return "".join(("  WHERE " if i == 0 else "\n    AND ") + t for i, t in enumerate(tests))


def indent(sql):
    return "  " + sql.replace("\n", "\n  ")


# ---------------------------------------------------------------- the layout text


def place_of(prefix, args, t):
    """The rows of the page: (key, its heading, name, its heading, the join that gives the name,
    what the rows are)."""
    if prefix == "5":
        return "x.Ac_Year", "Academic\rYear", "", "", "", "year by year"
    if prefix == "s":
        if t["state_by_category"]:
            return ("x.SchCat", "Code", "COALESCE(MAX(g.SchCat_Desc), 'Not recorded')", "School Category",
                    " LEFT JOIN KARVO_SchCat g ON g.SchCat_Id = x.SchCat", "by school category")
        return ("x.SchMgt", "Code", "COALESCE(MAX(g.SchMgt_Desc), 'Not recorded')", "Management",
                " LEFT JOIN KARVO_SchMgt g ON g.SchMgt_Id = x.SchMgt", "by management")
    if prefix == "b" or has(args, "loc") or has(args, "isblk"):
        return ("x.BlkCd", "Block\rCode", "MAX(g.BlkName)", "Block", f" {kit.join('blk', 'x.BlkCd', alias='g', outer=True)}",
                "block-wise")
    return ("x.DistCd", "District\rCode", "MAX(g.DistName)", "District", f" {kit.join('dst', 'x.DistCd', alias='g', outer=True)}",
            "district-wise")


def place_text(args):
    """The SQL of the place a list's district or block argument chooses ("" for none): the block by
    its name and code, the district by its name, or every district for an empty district code."""
    if has(args, "isblk"):
        return "COALESCE('Block : ' || " + kit.place_name("block", ":isblk") + " || ' (' || :isblk || ')', 'Block : ' || :isblk)"
    if has(args, "isdistcd"):
        return ("CASE WHEN COALESCE(:isdistcd, '') = '' THEN 'All districts' ELSE COALESCE('District : ' || "
                + kit.place_name("district", ":isdistcd") + ", 'District : ' || :isdistcd) END")
    return ""


def header(title, sub, objects, args, note, series=False):
    y = ["bands:", "  header:",
         f"    - {{text: {yq(title)}, name: title_t, align: center}}",
         f"    - {{text: {yq(sub)}, name: subtitle_t, row: 1, align: center}}",
         # The viewer and the batch write "State : " and the name; a window that writes no state
         # (the legacy window, code 5) leaves no bare caption.
         '    - {text: "", name: stat_t, row: 2}']
    for o in objects:
        y.append(f"    - {{text: {yq('District:' if o == 'dist_t' else 'Block:')}, name: {o}, row: 2}}")
    # A time series also serves the legacy window, which writes its district line into these.
    if series:
        y += ['    - {text: "", name: t_dname, row: 2}', '    - {text: "", name: t_dname1, row: 2}']
    y.append(f"    - {{expression: {yq(selection_expression(args))}, name: sel_t, row: 3}}")
    if note:
        y.append(f"    - {{text: {yq(note)}, name: note_t, row: 4}}")
    return y


def footer():
    return kit.footer("TAVO@K")


def arguments_yaml(args):
    if not args:
        return ["arguments: []"]
    return ["arguments:"] + [f"  - {{name: {n}, type: {'number' if number else 'string'}}}" for n, number in args]


def counts_layout(name, prefix, t, seven, rows, title):
    args = arguments_of(rows[0])
    key, key_heading, pname, name_heading, join, rows_text = place_of(prefix, args, t)
    cols = t["cols"](seven)
    extra = t["extra_key"]
    percent = t["percent"]
    tests = argument_tests(args, t["kind"] == "counts")
    if t["filter"]:
        tests.append(t["filter"])

    select = f"SELECT {key} AS place_cd"
    if pname:
        select += f",\n  {pname} AS place_name"
    if extra:
        select += f",\n  x.{extra} AS item_cd"
    for c, _, e in cols:
        select += f",\n  {e} AS {c}"
    order = key + (f", x.{extra}" if extra else "")
    sql = f"{select}\nFROM {t['table']} x{join}\n{where_of(tests)}\nGROUP BY {order}\nORDER BY {order}"

    sub = f"({rows_text}{'; primary stage: classes 1 to 4' if seven else ''})"
    y = [f"name: {name}", "style: tabular"]
    if len(cols) > 8:
        y.append("orientation: landscape")
    y.append(f"description: {yq(title + ', ' + rows_text + ', from ' + t['table'])}")
    y += arguments_yaml(args)
    y.append("sql: |\n" + indent(sql))
    y += ["columns:", f"  - {{name: place_cd, type: string, label: {yq(key_heading)}}}"]
    if pname:
        y.append(f"  - {{name: place_name, type: string, label: {yq(name_heading)}}}")
    if extra:
        y.append(f"  - {{name: item_cd, type: number, label: {yq(t['extra_heading'])}}}")
    y += [f"  - {{name: {c}, type: number, label: {yq(h)}}}" for c, h, _ in cols]
    # computed: total, shares, ratio
    computed = []
    if t["total"]:
        computed.append(f"  - {{name: tot, expression: {yq(' + '.join(c for c, _, _ in cols))}, format: \"#,##0\"}}")
    if percent:
        computed += [f"  - {{name: p_{c}, expression: {yq(c + ' * 100 / tot')}, format: \"0.00\"}}" for c, _, _ in cols]
    num, _, den = t["ratio"].partition("/")
    if t["ratio"]:
        computed.append(f"  - {{name: ratio, expression: {yq(num + ' / ' + den)}, format: \"0.0\"}}")
    if computed:
        y += ["computed:"] + computed
    y.append(f"sort: \"place_cd A{', item_cd A' if extra else ''}\"")
    grid = ["place_cd"] + (["place_name"] if pname else []) + (["item_cd"] if extra else [])
    grid += [("p_" + c if percent else c) for c, _, _ in cols]
    grid += (["tot"] if t["total"] else []) + (["ratio"] if t["ratio"] else [])
    y.append(f"grid: [{', '.join(grid)}]")
    y += header(title, sub, heading_objects(rows), args, t["note"], prefix == "5")
    r = f", row: {5 if t['note'] else 4}"
    y.append(f"    - {{text: {yq(key_heading)}{r}, over: place_cd}}")
    if pname:
        y.append(f"    - {{text: {yq(name_heading)}{r}, over: place_name}}")
    if extra:
        y.append(f"    - {{text: {yq(t['extra_heading'])}{r}, over: item_cd}}")
    for c, h, _ in cols:
        y.append(f"    - {{text: {yq(h + (chr(13) + '(%)' if percent else ''))}{r}, over: {'p_' if percent else ''}{c}}}")
    if t["total"]:
        y.append(f"    - {{text: {yq('Total' + chr(13) + '(number)' if percent else 'Total')}{r}, over: tot}}")
    if t["ratio"]:
        y.append(f'    - {{text: "Pupils per\\rteacher"{r}, over: ratio}}')
    y += ["  detail:", "    - {column: place_cd}"]
    if pname:
        y.append("    - {column: place_name}")
    if extra:
        y.append("    - {column: item_cd, align: right}")
    number_format = "" if percent else ', format: "#,##0"'
    for c, _, _ in cols:
        y.append(f"    - {{column: {'p_' if percent else ''}{c}, align: right{number_format}}}")
    if t["total"]:
        y.append("    - {column: tot, align: right}")
    if t["ratio"]:
        y.append("    - {column: ratio, align: right}")
    # Years are not added up: a time series has no total row.
    if prefix != "5":
        over = "place_cd" if not pname and not extra else "[place_cd, place_name]" if not extra else "[place_cd, item_cd]"
        y += ["  summary:", f'    - {{text: "Total", over: {over}}}']
        for c, _, _ in cols:
            if percent:
                y.append(f"    - {{expression: {yq(f'Sum({c} for all) * 100 / Sum(tot for all)')}, over: p_{c}, "
                         'align: right, format: "0.00"}')
            else:
                y.append(f"    - {{expression: {yq(f'Sum({c} for all)')}, over: {c}, align: right, format: \"#,##0\"}}")
        if t["total"]:
            y.append('    - {expression: "Sum(tot for all)", over: tot, align: right, format: "#,##0"}')
        if t["ratio"]:
            y.append(f"    - {{expression: {yq(f'Sum({num} for all) / Sum({den} for all)')}, over: ratio, "
                     'align: right, format: "0.0"}')
    return y + footer()


def list_layout(name, prefix, t, seven, rows, title):
    """The school lists: the schools of a district or block, or those whose data disagree, with the
    teacher and pupil figures; the districts that hold schools of the year; the teachers."""
    args = arguments_of(rows[0])
    kind = t["kind"]
    tests = argument_tests(args, kind == "teacher list")
    # (name, heading, expression, a number)
    source, group_by = "FROM KARVO_P_School x", ""
    if kind in ("school list", "inconsistent"):
        primary = ("CASE WHEN :tprlimit = 4 THEN x.EnrPr4 ELSE x.EnrPr5 END" if kind == "school list"
                   else "x.EnrPr4" if seven else "x.EnrPr5")
        cols = [("schcd", "School Code", "x.SchCd", False), ("schname", "School", "x.SchName", False),
                ("schcat", "Category", "x.SchCat", True), ("schmgt", "Manage-\rment", "x.SchMgt", True),
                ("rururb", "Area", "x.RurUrb", True), ("clrooms", "Class-\rrooms", "x.ClRooms", True),
                ("teachers", "Teachers", "x.Teachers", True), ("enrpr", "Pupils of the\rprimary stage", primary, True),
                ("enr", "Pupils\r(classes 1 - 8)", "x.EnrB + x.EnrG", True)]
        order, sub = "x.SchCd", "(school-wise)"
        if kind == "inconsistent":
            tests.append("((x.EnrB + x.EnrG > 0 AND x.Teachers = 0) OR (x.Teachers > 0 AND x.EnrB + x.EnrG = 0) OR "
                         "(x.ClRooms = 0 AND x.EnrB + x.EnrG > 0) OR x.WorkDays IS NULL)")
            cols.append(("remark", "What disagrees",
                         "CASE WHEN x.EnrB + x.EnrG > 0 AND x.Teachers = 0 THEN 'Pupils but no teacher' "
                         "WHEN x.Teachers > 0 AND x.EnrB + x.EnrG = 0 THEN 'Teachers but no pupil' "
                         "WHEN x.ClRooms = 0 AND x.EnrB + x.EnrG > 0 THEN 'Pupils but no classroom' "
                         "ELSE 'Working days not recorded' END", False))
            sub = "(school-wise; primary stage: classes 1 to 4)" if seven else "(school-wise)"
    elif kind == "district list":
        source = f"FROM KARVO_P_School x {kit.join('dst', 'x.DistCd', alias='g', outer=True)}"
        cols = [("distcd", "District\rCode", "x.DistCd", False), ("distname", "District", "MAX(g.DistName)", False),
                ("blocks", "Blocks", "COUNT(DISTINCT x.BlkCd)", True), ("schools", "Schools", "COUNT(*)", True),
                ("teachers", "Teachers", "SUM(x.Teachers)", True),
                ("enr", "Pupils\r(classes 1 - 8)", "SUM(x.EnrB + x.EnrG)", True)]
        group_by, order, sub = "x.DistCd", "x.DistCd", "(district-wise)"
    else:
        source = "FROM KARVO_Teacher t JOIN KARVO_P_School x ON x.SchCd = t.SchCd AND x.Ac_Year = t.Ac_Year"
        tests.append("(:ttchcat1 IS NULL OR COALESCE(t.Category, 9) BETWEEN :ttchcat1 AND :ttchcat2)")
        cols = [("schcd", "School Code", "x.SchCd", False), ("schname", "School", "x.SchName", False),
                ("slno", "Sl.", "t.SlNo", True), ("tchname", "Teacher", "t.TchName", False),
                ("sex", "Sex", "CASE WHEN t.Sex = 1 THEN 'Male' WHEN t.Sex = 2 THEN 'Female' ELSE 'Not recorded' END", False),
                ("category", "Category", "t.Category", True), ("qual", "Professional\rqualification", "t.Qual_Prof", True)]
        order, sub = "x.SchCd, t.SlNo", "(teacher-wise)"
    # A list of one district or block whose rows write no heading names its place itself.
    objects = heading_objects(rows)
    place = "" if objects else place_text(args)
    sql = "SELECT " + ",\n  ".join(f"{e} AS {c}" for c, _, e, _ in cols)
    if place:
        sql += f",\n  {place} AS placetext"
    sql += f"\n{source}\n{where_of(tests)}" + (f"\nGROUP BY {group_by}" if group_by else "") + f"\nORDER BY {order}"
    y = [f"name: {name}", "style: tabular", "orientation: landscape", f"description: {yq(title + ' ' + sub)}"]
    y += arguments_yaml(args)
    y.append("sql: |\n" + indent(sql))
    y.append("columns:")
    y += [f"  - {{name: {c}, type: {'number' if number else 'string'}, label: {yq(h)}}}" for c, h, _, number in cols]
    if place:
        y.append('  - {name: placetext, type: string, label: "Place"}')
    y += ["computed:", '  - {name: sl_no, expression: "GetRow()", format: "0"}']
    y.append(f"sort: \"{cols[0][0]} A{', slno A' if kind == 'teacher list' else ''}\"")
    y.append(f"grid: [{', '.join(['sl_no'] + [c for c, _, _, _ in cols])}]")
    y += header(title, sub, objects, args, "")
    if place:
        y.append("    - {column: placetext, row: 2}")
    y.append('    - {text: "Sl. #", row: 4, over: sl_no}')
    y += [f"    - {{text: {yq(h)}, row: 4, over: {c}}}" for c, h, _, _ in cols]
    y += ["  detail:", "    - {column: sl_no, align: right}"]
    y += [f"    - {{column: {c}{', align: right' if number else ''}}}" for c, _, _, number in cols]
    y += ["  summary:", f'    - {{text: "Total", over: [sl_no, {cols[1][0]}]}}']
    codes = {"schcat", "schmgt", "rururb", "slno", "category", "qual"}
    y += [f"    - {{expression: {yq(f'Sum({c} for all)')}, over: {c}, align: right, format: \"#,##0\"}}"
          for c, _, _, number in cols if number and c not in codes]
    return y + footer()


def held_by_files():
    """The names of the hand-written layouts (any library), in lower case: theirs, not written here."""
    held = set()
    source = os.environ.get("TAVO_LAYOUT_SOURCE", "")
    if source and os.path.isdir(source):
        for lib in os.listdir(source):
            d = os.path.join(source, lib)
            if os.path.isdir(d):
                held |= {f[:-5].lower() for f in os.listdir(d) if f.endswith(".yaml")}
    return held


def main():
    titles = leaves.predesigned_titles()
    held = held_by_files()
    by_name = {}  # name in lower case -> its rows, the viewer's then the batch's, in table order
    for leaf in leaves.read("predesigned"):
        by_name.setdefault(leaf.layout.lower(), []).append(leaf)
    written = 0
    for low, rows in by_name.items():
        if low in held:
            continue
        name = rows[0].layout  # the layout keeps the name as the tables first write it
        parsed = parse(name)
        if parsed is None:
            raise SystemExit(f"predesigned_layouts.py: no topic for {name} (code {rows[0].code})")
        prefix, t, seven = parsed
        title = next((titles[leaf.code] for leaf in rows if leaf.code in titles), "Report")
        writer = counts_layout if t["kind"] in COUNTS else list_layout
        kit.write("viewdesk", name, writer(name, prefix, t, seven, rows, title))
        written += 1
    print(f"predesigned_layouts.py: {written} layouts")


if __name__ == "__main__":
    main()
