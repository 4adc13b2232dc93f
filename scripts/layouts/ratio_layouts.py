#!/usr/bin/env python3
# The layouts of the enrolment dispatcher of codes 41 to 49 (ue_view_anarep_enr41to50): classwise
# enrolment by management, category and type (45-47), the completion and admission rates (44, 48,
# 49), the population entry grids (43, and 44, 48, 49 answered No), the gender parity index over
# five years (41) and the net enrolment ratio (42). The build runs it (generate.py) with the
# generated root as its argument; the names and the argument lists are the dispatcher's leaves
# (build/leaves/enr41.tsv), each layout declaring the arguments of its leaf in their order.
import os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import leaves
import tabular as kit
from tabular import q, obj, footer, AREA

CAT_ARG, MGT_ARG, RUR_ARG = kit.selection_filters("k")
CAT_DESC, MGT_DESC = kit.CATEGORY_TEXT, kit.MANAGEMENT_TEXT


def arguments(leaf, year="TYear"):
    """The leaf's arguments in its order, under the layout's names, with their types."""
    out = ["arguments:"]
    for value, t in leaf.args:
        n = kit.arg_name(value)
        if n is None: raise SystemExit(f"ratio_layouts.py: {leaf.layout}: no argument is known for '{value}'")
        if n == "TYear": n = year
        out.append(f"  - {{name: {n}, type: {t}}}")
    return out


def sql_block(text):
    return ["sql: |"] + ["  " + line for line in text.strip("\n").split("\n")]


# What a save heads the columns with that no cell of the page shows: the keys of the entry
# grid's rows, the code of a row's place.
KEY_LABELS = {"ac_year": "Year", "codeid": "Level Code", "entityid": "Age Group Code", "ageid": "Age"}

def columns(cols, labels=None):
    labels = dict(KEY_LABELS, **(labels or {}))
    return ["columns:"] + [f"  - {{name: {n}, type: {t}" + (f", label: {q(labels[n])}" if n in labels else "") + "}"
                           for n, t in cols]


def write(library, name, lines):
    kit.write(library, name, [f"name: {name}"] + lines)


# ---- classwise enrolment by management, category and type (codes 45-47) ----

CLASSWISE = {
    # family: (attribute column, its text, attribute heading, title word, header lookups, filters)
    "schmgt": ("SchMgt", "(SELECT MAX(SchMgt_Desc) FROM KARVO_SchMgt WHERE SchMgt_Id = a.attr)", "Management",
               "M a n a g e m e n t", [(kit.category, "catdesc", CAT_DESC)], ["TCat", "TRur"]),
    "schcat": ("SchCat", "(SELECT MAX(SchCat_Desc) FROM KARVO_SchCat WHERE SchCat_Id = a.attr)", "Category",
               "C a t e g o r y", [(kit.management, "mgtdesc", MGT_DESC)], ["TMgt", "TRur"]),
    "schtype": ("SchType", "CASE a.attr WHEN 1 THEN 'Boys only' WHEN 2 THEN 'Girls only' WHEN 3 THEN "
                "'Co-Educational' WHEN 9 THEN 'No Response' END", "School Type", "T y p e",
                [(kit.category, "catdesc", CAT_DESC), (kit.management, "mgtdesc", MGT_DESC)],
                ["TCat", "TMgt", "TRur"]),
}
FILTER = {"TCat": CAT_ARG, "TMgt": MGT_ARG, "TRur": RUR_ARG}


def classwise(leaf, family, level):
    attr, attr_text, attr_head, title_word, lookups, filters = CLASSWISE[family]
    name = f"dw_rep_enrby{family}_{level}"
    counts = []
    for k in range(1, 13):
        for s, word in (("b", "Boys"), ("g", "Girls")):
            if k <= 8:
                counts.append((f"c{k}{s}", f"COALESCE(e.C{k}_Tot{s.upper()}, 0)"))
            else:
                # the census of 2012-13 holds classes IX to XII in KARVO_TotEnrolment only
                terms = " + ".join(f"COALESCE(n.C{k}{grp}{s.upper()}, 0)" for grp in "GCTO")
                counts.append((f"c{k}{s}", f"CASE WHEN k.Ac_Year >= '2012-13' THEN COALESCE(e.C{k}_Tot{s.upper()}, 0) "
                                           f"ELSE {terms} END"))
    place_code = {"state": "k.DistCd", "dst": "k.DistCd", "blk": "k.BlkCd", "cls": "k.CluCd"}[level]
    where = [":TYear = k.Ac_Year", "COALESCE(k.SchStatus, 1) = 0"] + [FILTER[f] for f in filters]
    if level == "blk": where.append("SUBSTR(k.SchCd, 1, 4) = :TDistCd")
    if level == "cls": where.append("SUBSTR(k.SchCd, 1, 6) = :TBlkCd")
    inner = (f"SELECT {place_code} AS place, k.{attr} AS attr, " + ", ".join(f"{e} AS {n}" for n, e in counts) +
             "\n    FROM KARVO_KeyVar k\n    JOIN KARVO_TotEnrolment e ON e.SchCd = k.SchCd AND e.Ac_Year = k.Ac_Year"
             "\n    LEFT JOIN KARVO_Enrolment912 n ON n.SchCd = k.SchCd AND n.Ac_Year = k.Ac_Year"
             "\n    WHERE " + "\n      AND ".join(where))
    place_cols = {"state": [("statname", "d.StatName")],
                  "dst": [("statname", "d.StatName"), ("unitcd", "d.DistCd"), ("unitname", "d.DistName")],
                  "blk": [("statname", "d.StatName"), ("distcd", "d.DistCd"), ("distname", "d.DistName"),
                          ("unitcd", "p.BlkCd"), ("unitname", "p.BlkName")],
                  "cls": [("statname", "d.StatName"), ("distcd", "d.DistCd"), ("distname", "d.DistName"),
                          ("unitcd", "p.CluCd"), ("unitname", "p.CluName")]}[level]
    districts = f"{kit.source('dst')}\nLEFT JOIN ({{inner}}) a ON a.place = d.DistCd"
    frm = {"state": districts, "dst": districts,
           "blk": f"{kit.source('blk', alias='p')}\n{kit.join('dst', kit.code('dst', 'p.BlkCd'))}\n"
                  "LEFT JOIN ({inner}) a ON a.place = p.BlkCd\nWHERE SUBSTR(p.BlkCd, 1, 4) = :TDistCd",
           "cls": f"{kit.source('cls', alias='p')}\n{kit.join('dst', kit.code('dst', 'p.CluCd'))}\n"
                  "LEFT JOIN ({inner}) a ON a.place = p.CluCd\nWHERE SUBSTR(p.CluCd, 1, 6) = :TBlkCd"}[level]
    select = [f"{e} AS {n}" for n, e in place_cols] + [f"{e} AS {c}" for _, c, e in lookups]
    select += ["a.attr AS attr", f"{attr_text} AS attr_text"]
    # each place's rows numbered in the order they are shown (the state's table has no number)
    if level != "state":
        select.append(f"ROW_NUMBER() OVER (PARTITION BY {dict(place_cols)['unitcd']} ORDER BY a.attr) AS slno")
    select += [f"COALESCE(SUM(a.{n}), 0) AS {n}" for n, _ in counts]
    group = [e for _, e in place_cols] + ["a.attr"]
    sql = ("SELECT " + ",\n  ".join(select) + "\nFROM " + frm.format(inner=inner) + "\nGROUP BY " + ", ".join(group))
    cols = [(n, "string") for n, _ in place_cols] + [(c, "string") for _, c, _ in lookups]
    cols += [("attr", "number"), ("attr_text", "string")] + ([("slno", "string")] if level != "state" else [])
    cols += [(n, "number") for n, _ in counts]

    grid = (["unit", "sl"] if level != "state" else []) + ["attr_c", "sex"] + [f"k{k}" for k in range(1, 9)] + ["t18"]
    grid += [f"k{k}" for k in range(9, 13)] + ["t912"]
    unit = {"dst": "District", "blk": "Block", "cls": "Cluster"}.get(level)
    labels = {"distcd": "District Code", "distname": "District Name", "attr": "Code", "slno": "Sl. #"}
    if unit: labels.update(unitcd=unit + " Code", unitname=unit + " Name")
    lines = ["style: tabular", "orientation: landscape"] + arguments(leaf) + sql_block(sql) + columns(cols, labels)
    lines.append("sort: \"" + ("unitname A, " if level != "state" else "") + "attr A\"")
    groups = []
    if level in ("blk", "cls"):
        groups.append(("distcd", "distname", kit.caption("dst")))
    if level != "state":
        groups.append(("unitcd", "unitname", {"dst": kit.caption("dst"), "blk": kit.caption("blk"), "cls": kit.caption("cls")}[level]))
    if level in ("blk", "cls"):
        lines[-1] = "sort: \"distname A, unitname A, attr A\""
    lines.append("grid: [" + ", ".join(grid) + "]")
    head = ["bands:", "  header:", kit.table_no(),
            obj(text="C l a s s w i s e     E n r o l m e n t      b y      S c h o o l     " + title_word,
                name="title_t", align="center", row=1),
            *kit.state(2, "statname")]
    row = 3
    for label, c, _ in lookups:
        head += label(row, c)
    head += [*kit.area(row, "[general]"),
             *kit.year(row, format="[general]")]
    hr = row + 1
    place_head = {"state": None, "dst": "District Name", "blk": "Block Name", "cls": "Cluster Name"}[level]
    if place_head: head += [obj(text=place_head, row=hr, over="unit"), obj(text="Sl. #", row=hr, over="sl")]
    head.append(obj(text=attr_head if level != "state" else "All Districts  /  " + attr_head, row=hr, over="attr_c"))
    head.append(obj(text="Sex", row=hr, over="sex"))
    for k in range(1, 9): head.append(obj(text=f"Class {kit.roman(k)}", row=hr, over=f"k{k}"))
    head.append(obj(text="Total (1 - 8)", row=hr, over="t18"))
    for k in range(9, 13): head.append(obj(text=f"Class {kit.roman(k)}", row=hr, over=f"k{k}"))
    head.append(obj(text="(9 - 12)", row=hr, over="t912"))

    def figure_line(r, label, value, aggregate=None, first_cell=None):
        out = []
        if r == 0 and aggregate is None:
            if level != "state": out += [obj(text="", name="unit"), obj(column="slno", name="sl", align="right")]
            out.append(obj(column="attr_text", name="attr_c"))
            out.append(obj(text=label, name="sex"))
        else:
            if first_cell: out.append(first_cell)
            out.append(obj(text=label, row=r, over="sex"))
        def cell(expr, nm):
            e = f"Sum({expr})" if aggregate else expr
            kw = dict(expression=e, format="#,##0", align="right")
            if r == 0 and aggregate is None: kw["name"] = nm
            else: kw.update(row=r, over=nm)
            return obj(**kw)
        for k in range(1, 9): out.append(cell(value(k), f"k{k}"))
        out.append(cell(" + ".join(value(k) for k in range(1, 9)), "t18"))
        for k in range(9, 13): out.append(cell(value(k), f"k{k}"))
        out.append(cell(" + ".join(value(k) for k in range(9, 13)), "t912"))
        return out

    boys = lambda k: f"c{k}b"
    girls = lambda k: f"c{k}g"
    both = lambda k: f"(c{k}b + c{k}g)"
    detail = ["  detail:"] + figure_line(0, "B", boys) + figure_line(1, "G", girls) + figure_line(2, "All", both)
    span = ["unit", "attr_c"] if level != "state" else ["attr_c", "attr_c"]
    # the districts of the category and type families close with the state's "All" line alone
    state_total = level == "dst" and family != "schmgt"
    out_groups = []
    for i, (code, nm, label) in enumerate(groups):
        g = [f"  - by: [{code}]", "    header:",
             "  " + obj(expression=f"'{label} ' + {code} + ' - ' + {nm}", over=[span[0], "sex"])]
        last = i == len(groups) - 1
        if last and not state_total:  # the place's total, three lines
            g.append("    trailer:")
            for r, (label2, fn) in enumerate((("B", boys), ("G", girls), ("All", both))):
                for o in figure_line(r, label2, fn, aggregate=True,
                                     first_cell=obj(text="Total", row=0, over=span) if r == 0 else None):
                    g.append("  " + o)
        out_groups += g
    summary = []
    total_label = {"state": "State Total", "dst": None, "blk": "District Total", "cls": "Block Total"}[level]
    if state_total:
        summary = ["  summary:"] + figure_line(0, "All", both, aggregate=True,
                                               first_cell=obj(text="State Total", row=0, over=span))
    elif total_label:  # three lines as the places' totals, each over the detail line it adds up
        summary = ["  summary:"]
        for r, (label2, fn) in enumerate((("B", boys), ("G", girls), ("All", both))):
            summary += figure_line(r, label2, fn, aggregate=True,
                                   first_cell=obj(text=total_label, row=0, over=span) if r == 0 else None)
    body = head + detail + summary + footer()
    if out_groups: lines += ["groups:"] + out_groups
    lines += body
    library = "viewmaker" if level != "cls" else "host"
    write(library, name, lines)


# ---- completion and admission rates (codes 44, 48, 49) ----

RATES = {
    # stem: (class, population source, population columns, age, title, level line, definition)
    "dw_rep_completionrate": (5, "comp", ("Tot610B", "Tot610G"), 10, "C o m p l e t i o n   R a t e", "Primary"),
    "dw_rep_completionrateupr": (8, "comp", ("Tot1113B", "Tot1113G"), 14, "C o m p l e t i o n   R a t e",
                                 "Upper Primary"),
    "dw_rep_completionrate_new": (5, "age", 11, 11, "C o m p l e t i o n   R a t e", "Primary"),
    "dw_rep_completionrateupr_new": (8, "age", 14, 14, "C o m p l e t i o n   R a t e", "Upper Primary"),
    "dw_rep_admissionrate": (1, "age", 6, 6, "A d m i s s i o n     R a t e", "Primary"),
    "dw_rep_admissionrateupr": (6, "age", 10, 10, "A d m i s s i o n     R a t e", "Upper Primary"),
}
GRADE = {1: "1", 5: "V", 6: "VI", 8: "VIII"}
DEFINITION = {
    "Primary": ["Primary completion rate is the percentage of students completing the last year of primary school. "
                "It is calculated by taking the total number of students ",
                "in the last grade of primary school, minus the number of repeaters in that grade, divided by the "
                "total number of children of official graduation age. "],
    "Upper Primary": ["Upper Primary completion rate is the percentage of students completing the last year of Upper "
                      "primary school. It is calculated by taking the total number of students ",
                      "in the last grade of Upper primary school, minus the number of repeaters in that grade, "
                      "divided by the total number of children of official graduation age. "]}


def rate(leaf, stem, level, group):
    cls, source, popcols, age, title, stage = RATES[stem]
    admission = "admission" in stem
    name = stem + "_" + level + ("_g" if group else "")
    code_id = 1 if level == "blk" else 0
    if source == "comp":
        pop = (f"SELECT DISTINCT TRIM(DistCd) AS code, COALESCE({popcols[0]}, 0) AS pb, COALESCE({popcols[1]}, 0) "
               f"AS pg FROM KARVO_V_Pop4CompRate WHERE Ac_Year = :Current_Year AND CodeId = {code_id}")
    else:
        pop = (f"SELECT DISTINCT TRIM(DistCd) AS code, COALESCE(Tot610B, 0) AS pb, COALESCE(Tot610G, 0) AS pg "
               f"FROM KARVO_V_PopByAge4CompRate WHERE Ac_Year = :Current_Year AND CodeId = {code_id} AND AgeId = {age}")
    mgt = kit.mgt_filter("k.SchMgt", group)
    place = "k.BlkCd" if level == "blk" else "k.DistCd"
    school_on = [f"{place} = p.code", "k.Ac_Year = :Current_Year", "COALESCE(k.SchStatus, 1) = 0", mgt, RUR_ARG]
    select = ["d.StatName AS statname", "d.DistName AS distname"]
    if level == "blk": select.append("b.BlkName AS blkname")
    if not group: select.append(f"{MGT_DESC} AS schmgt_desc")
    for s in "BG":
        select.append(f"COALESCE(SUM(e.C{cls}_Tot{s}), 0) AS enr_{s.lower()}")
    for s in "BG":
        select.append(f"COALESCE(SUM(r.C{cls}_Rep_{s}), 0) AS rep_{s.lower()}")
    select += ["p.pb AS pop_b", "p.pg AS pop_g"]
    frm = f"({pop}) p\n"
    if level == "blk":
        frm += (f"{kit.join('blk', 'p.code')}\n{kit.join('dst', 'SUBSTR(b.BlkCd, 1, 4)')}\n")
    else:
        frm += f"{kit.join('dst', 'p.code')}\n"
    frm += ("LEFT JOIN KARVO_KeyVar k ON " + "\n  AND ".join(school_on) +
            "\nLEFT JOIN KARVO_V_TotEnrolment e ON e.SchCd = k.SchCd AND e.Ac_Year = k.Ac_Year"
            "\nLEFT JOIN KARVO_V_TotRepeaters r ON r.SchCd = k.SchCd AND r.Ac_Year = k.Ac_Year")
    where = "\nWHERE SUBSTR(p.code, 1, 4) = :TDistCd" if level == "blk" else ""
    group_by = ["d.StatName", "d.DistName"] + (["b.BlkName"] if level == "blk" else []) + ["p.pb", "p.pg"]
    sql = "SELECT " + ",\n  ".join(select) + "\nFROM " + frm + where + "\nGROUP BY " + ", ".join(group_by)
    cols = [("statname", "string"), ("distname", "string")] + ([("blkname", "string")] if level == "blk" else [])
    if not group: cols.append(("schmgt_desc", "string"))
    cols += [(n, "number") for n in ("enr_b", "enr_g", "rep_b", "rep_g", "pop_b", "pop_g")]
    unit = ["sl", "distname_c"] + (["blkname_c"] if level == "blk" else [])
    grid = unit + ["year_c"] + [f"{g}_{s}" for g in ("enr", "rep", "pop", "rate") for s in "bgt"]
    lines = ["style: tabular", "orientation: landscape"] + arguments(leaf, "Current_Year") + sql_block(sql) + columns(cols)
    lines.append("sort: \"" + ("distname A, blkname A" if level == "blk" else "distname A") + "\"")
    lines.append("grid: [" + ", ".join(grid) + "]")
    rate_word = "Admission Rate" if admission else "Completion Rate"
    pop_head = f"Population of Age {age}"
    head = ["bands:", "  header:", kit.table_no(),
            obj(text=title, name="title_t", align="center", row=1),
            obj(text="(State Level)" if level != "blk" else "(District Level)", align="center", row=2),
            obj(text="( based on Common Schools )" if (stem == "dw_rep_completionrate" and level == "blk")
                else f"({stage} Level)", align="center", row=3),
            obj(text="State Name: ", row=4), obj(column="statname", row=4)]
    if group:
        head.append(obj(text="", name="t_mgt", row=4))
    else:
        head += kit.management(4, "schmgt_desc")
    head += [*kit.area(4, "[general]"),
             *kit.year(5, " Current_Year ", "[general]", "cur_year_c"),
             obj(text="Social Category/Caste : ", name="t_caste", row=5)]
    h = 6
    head.append(obj(text="Sl. #", row=h, rows=2, over="sl"))
    head.append(obj(text="District Name", row=h, rows=2, over="distname_c"))
    if level == "blk": head.append(obj(text="Block Name", row=h, rows=2, over="blkname_c"))
    head.append(obj(text="Year", row=h, rows=2, over="year_c"))
    for g, text in (("enr", f"Enrolment in Class {cls}"), ("rep", f"Repeaters in Class {cls}"), ("pop", pop_head),
                    ("rate", rate_word)):
        head.append(obj(text=text, row=h, over=[f"{g}_b", f"{g}_t"]))
        for s, word in (("b", "Boys"), ("g", "Girls"), ("t", "Total")):
            head.append(obj(text=word, row=h + 1, over=f"{g}_{s}"))

    def rate_expr(e, r, p, agg):
        w = (lambda x: f"Sum({x})") if agg else (lambda x: x)
        return f"If( {w(p)} = 0, 0, If( IsNull( ({w(e)} - {w(r)}) / {w(p)} * 100 ), 0, ({w(e)} - {w(r)}) / {w(p)} * 100 ))"

    def figures(agg):
        out = []
        w = (lambda x: f"Sum({x})") if agg else (lambda x: x)
        for g in ("enr", "rep", "pop"):
            for s in "bgt":
                e = f"{g}_b + {g}_g" if s == "t" else f"{g}_{s}"
                kw = dict(expression=w(f"({e})" if s == "t" else e), format="#,##0", align="right")
                if agg: kw["over"] = f"{g}_{s}"
                else: kw["name"] = f"{g}_{s}"
                out.append(obj(**kw))
        for s in "bgt":
            e, r, p = ((f"(enr_b + enr_g)", f"(rep_b + rep_g)", f"(pop_b + pop_g)") if s == "t"
                       else (f"enr_{s}", f"rep_{s}", f"pop_{s}"))
            kw = dict(expression=rate_expr(e, r, p, agg), format="0.00", align="right")
            if agg: kw["over"] = f"rate_{s}"
            else: kw["name"] = f"rate_{s}"
            out.append(obj(**kw))
        return out

    detail = ["  detail:", obj(expression="GetRow()", name="sl", align="right"),
              obj(column="distname", name="distname_c")]
    if level == "blk": detail.append(obj(column="blkname", name="blkname_c"))
    detail.append(obj(expression=" Current_Year ", name="year_c", format="[general]"))
    detail += figures(False)
    summary = ["  summary:", obj(text="State Total" if level != "blk" else "District Total",
                                 over=["sl", "year_c"])] + figures(True)
    grade = GRADE[cls]
    r = 1
    summary.append(obj(text=f"Formula for calculating {rate_word}", row=r)); r += 1
    summary.append(obj(text=f"{rate_word} = ", row=r))
    summary.append(obj(text=f"( Enrolment in grade {grade} in current year - Number of Repeaters in grade {grade} "
                            f"in current year )", denominator=f"{pop_head} ( current year )", row=r))
    summary.append(obj(text="* 100", row=r)); r += 1
    if not admission:
        summary.append(obj(text="DEFINITION :", row=r)); r += 1
        for line in DEFINITION[stage]:
            summary.append(obj(text=line, row=r)); r += 1
    foot = ["  footer:", obj(expression="today()", format="dd-mmm-yyyy hh:mm:ss", name="print_date"),
            obj(text="TAVO reports module", name="ver_t"),
            obj(expression="'Page ' + page() + ' of ' + pageCount()", name="page_t", align="right")]
    lines += head + detail + summary + foot
    library = "viewmaker" if level == "dst" or name == "dw_rep_completionrate_blk" else "host"
    write(library, name, lines)


# ---- the population entry grids (codes 43, 44, 48, 49) ----

POP_GROUPS = [("TOT", "Total"), ("SC", "SC"), ("ST", "ST"), ("OBC", "OBC"), ("GEN", "General"), ("MIN_", "Minority")]
AGE_GROUPS = [("GEN", "General"), ("SC", "SC"), ("ST", "ST"), ("OBC", "OBC"), ("MIN", "Minority"), ("V1", "V1"),
              ("V2", "V2"), ("V3", "V3")]
PLACES = {"dst": "district", "blk": "block", "vil": "village"}  # the kit's places


def entry_grid(leaf, name, table, place, by_age):
    """The rows of the year and level of one population table, each count editable and written back
    by the report window's save (the update table)."""
    if by_age:
        counts = [(f"{g}{s}", g, word) for g, word in AGE_GROUPS for s in "BG"]
        keys = ["bvhcode", "ac_year", "codeid", "entityid", "ageid"]
    else:
        counts = [(f"{g}{band}{s}", g, word) for g, word in POP_GROUPS for band in ("610", "1113") for s in "BG"]
        keys = ["bvhcode", "ac_year", "codeid"]
    pword = kit.PLACES[PLACES[place]][0]
    # Age-wise rows are entered by district or block: the name is read from either.
    names = (f"COALESCE({kit.place_name('district', 'p.BVHCode')}, {kit.place_name('block', 'p.BVHCode')})" if by_age else
             kit.place_name(PLACES[place], "p.BVHCode"))
    select = ["p.BVHCode AS bvhcode", f"{names} AS placename", "p.Ac_Year AS ac_year", "p.CodeId AS codeid"]
    if by_age: select += ["p.EntityId AS entityid", "p.AgeId AS ageid"]
    select += [f"p.{c} AS {c.lower()}" for c, _, _ in counts]
    where = "p.Ac_Year = :TYear AND p.CodeId = :EntryLevel" + (" AND p.EntityId = 1" if by_age else "")
    sql = "SELECT " + ",\n  ".join(select) + f"\nFROM {table} p\nWHERE {where}"
    cols = [("bvhcode", "string"), ("placename", "string"), ("ac_year", "string"), ("codeid", "number")]
    if by_age: cols += [("entityid", "number"), ("ageid", "number")]
    cols += [(c.lower(), "number") for c, _, _ in counts]
    lead = ["bvhcode", "placename"] + (["ageid"] if by_age else [])
    grid = lead + [c.lower() for c, _, _ in counts]
    lines = ["style: grid"] + arguments(leaf) + sql_block(sql) + columns(cols)
    lines.append("sort: \"bvhcode A" + (", ageid A" if by_age else "") + "\"")
    lines.append("grid: [" + ", ".join(grid) + "]")
    title = ("P o p u l a t i o n    b y    A g e" if by_age else
             "P o p u l a t i o n    o f    A g e    1 0" if "comprate" in name else "P o p u l a t i o n")
    head = ["bands:", "  header:", kit.table_no(),
            obj(text=title, name="title_t", align="center", row=1),
            *kit.year(2, format="[general]")]
    h = 3
    head.append(obj(text=f"{pword} Code", row=h, rows=3 if not by_age else 2, over="bvhcode"))
    head.append(obj(text=f"{pword} Name" if not by_age else "District / Block", row=h, rows=3 if not by_age else 2,
                    over="placename"))
    if by_age:
        head.append(obj(text="Age", row=h, rows=2, over="ageid"))
        for g, word in AGE_GROUPS:
            head.append(obj(text=word, row=h, over=[f"{g.lower()}b", f"{g.lower()}g"]))
            head += [obj(text="Boys", row=h + 1, over=f"{g.lower()}b"), obj(text="Girls", row=h + 1, over=f"{g.lower()}g")]
    else:
        for g, word in POP_GROUPS:
            gl = g.lower()
            head.append(obj(text=word, row=h, over=[f"{gl}610b", f"{gl}1113g"]))
            for band, words in (("610", "Age 6 - 10"), ("1113", "Age 11 - 13")):
                head.append(obj(text=words, row=h + 1, over=[f"{gl}{band}b", f"{gl}{band}g"]))
                head += [obj(text="Boys", row=h + 2, over=f"{gl}{band}b"),
                         obj(text="Girls", row=h + 2, over=f"{gl}{band}g")]
    detail = ["  detail:", obj(column="bvhcode"), obj(column="placename")]
    if by_age: detail.append(obj(column="ageid", align="right"))
    detail += [obj(column=c.lower(), align="right") for c, _, _ in counts]
    lines += head + detail
    lines += ["update:", f"  table: {table}", "  keys: [" + ", ".join(keys) + "]",
              "  columns: [" + ", ".join(c.lower() for c, _, _ in counts) + "]"]
    write("host", name, lines)


# ---- the gender parity index over five years (41) and the net enrolment ratio (42) ----

# The enrolment of classes 1 to 8 of a school and year for the social category :TCasteId: every
# category from KARVO_TotEnrolment (0, or none chosen); a category from 2012-13 from
# KARVO_Enrolment09 (Muslim in item group 2), before it from the older form's columns of the
# category (KARVO_Enrolment; Muslim in KARVO_Enrolment912). Columns C1_TotB ... C8_TotG.
CASTE = "CAST(:TCasteId AS INTEGER)"
NEW_FORM = "'2012-13'"  # the first year of the 2012 census form


def caste_sources():
    """Each source of the category's enrolment: (table, the rows it gives for the category chosen
    (with `{year}` the year's test), the class k and sex s's figure, grouped by school and year)."""
    older = lambda k, s: f"CASE {CASTE} " + " ".join(f"WHEN {i} THEN C{k}_{l}{s}" for i, l in enumerate("GCTO", 1)) + " END"
    return [("KARVO_TotEnrolment", f"COALESCE({CASTE}, 0) NOT BETWEEN 1 AND 5", lambda k, s: f"C{k}_Tot{s}", False),
            ("KARVO_Enrolment09", f"{{year}} >= {NEW_FORM} AND CasteId = {CASTE}\n"
                                  f"      AND ItemIdGroup = CASE WHEN {CASTE} = 5 THEN 2 ELSE 1 END",
             lambda k, s: f"C{k}_{s}", True),
            ("KARVO_Enrolment", f"{{year}} < {NEW_FORM} AND {CASTE} BETWEEN 1 AND 4", older, False),
            ("KARVO_Enrolment912", f"{{year}} < {NEW_FORM} AND {CASTE} = 5", lambda k, s: f"C{k}M{s}", False)]


def caste_enrolment():
    parts = []
    for table, rows, figure, grouped in caste_sources():
        if grouped:
            cols = ", ".join(f"SUM(COALESCE({figure(k, s)}, 0)) AS C{k}_Tot{s}" for k in range(1, 9) for s in "BG")
        else:
            cols = ", ".join(figure(k, s) + ("" if figure(k, s) == f"C{k}_Tot{s}" else f" AS C{k}_Tot{s}")
                             for k in range(1, 9) for s in "BG")
        parts.append(f"SELECT SchCd, Ac_Year, {cols} FROM {table}\n    WHERE {rows.format(year='Ac_Year')}" +
                     (" GROUP BY SchCd, Ac_Year" if grouped else ""))
    return "\n  UNION ALL ".join(parts)


def enrolment_held(year, classes):
    """Whether the census holds the category's enrolment of the classes in the year `year` (SQL):
    a row of the year in the table the category is read from with a figure of one of the classes
    (a table of the year whose columns of the category are all empty holds none)."""
    y = f"CAST({year} AS VARCHAR(7))"
    tests = []
    for table, rows, figure, _ in caste_sources():
        figures = ", ".join(figure(k, s) for k in classes for s in "BG")
        where = " ".join(rows.format(year=y).split())
        tests.append(f"EXISTS (SELECT 1 FROM {table} WHERE Ac_Year = {y} AND {where} AND COALESCE({figures}) IS NOT NULL)")
    return "\n        OR ".join(tests)


def gpi(leaf, upper, level, group):
    name = "dw_awp_enr_gpi" + ("upr" if upper else "") + "_" + level + ("_g" if group else "")
    classes = range(6, 9) if upper else range(1, 6)
    years = ["TYear", "Y1", "Y2", "Y3", "Y4"]
    mgt = kit.mgt_filter("k.SchMgt", group)
    unit_code, unit_name = ("b.BlkCd", "b.BlkName") if level == "blk" else ("d.DistCd", "d.DistName")
    select = ["d.StatName AS statname", f"{unit_code} AS unitcd", f"{unit_name} AS unitname"]
    if not group: select.append(f"{MGT_DESC} AS mgtdesc")
    select.append(f"{CAT_DESC} AS catdesc")
    # A year whose enrolment the census does not hold has no figures (its cells are empty, not 0);
    # a year it holds counts 0 where no school passes. not_held names those years, oldest first.
    for i, y in enumerate(years):
        for s in "BG":
            terms = " + ".join(f"COALESCE(e.C{k}_Tot{s}, 0)" for k in classes)
            select.append(kit.if_held(i, f"COALESCE(SUM(CASE WHEN k.Ac_Year = :{y} THEN {terms} END), 0)") +
                          f" AS y{i}{s.lower()}")
    year_sql = [f":{y}" for y in years]
    select.append(kit.not_held(year_sql, oldest_first=list(reversed(range(5)))) + " AS not_held")
    held = kit.held_years(year_sql, lambda y: enrolment_held(y, classes))
    place = (f"{kit.source('blk')}\n{held}\n{kit.join('dst', kit.code('dst', 'b.BlkCd'))}\n"
             "LEFT JOIN KARVO_KeyVar k ON k.BlkCd = b.BlkCd" if level == "blk" else
             f"{kit.source('dst')}\n{held}\nLEFT JOIN KARVO_KeyVar k ON k.DistCd = d.DistCd")
    on = ["k.Ac_Year IN (:TYear, :Y1, :Y2, :Y3, :Y4)", "COALESCE(k.SchStatus, 1) = 0", CAT_ARG, mgt, RUR_ARG]
    sql = ("SELECT " + ",\n  ".join(select) + "\nFROM " + place + "\n  AND " + "\n  AND ".join(on) +
           "\nLEFT JOIN (" + caste_enrolment() + ") e ON e.SchCd = k.SchCd AND e.Ac_Year = k.Ac_Year" +
           ("\nWHERE SUBSTR(b.BlkCd, 1, 4) = :TDistCd" if level == "blk" else "") +
           "\nGROUP BY d.StatName, " + unit_code + ", " + unit_name + ", " + ", ".join(kit.held_group(years)))
    cols = [("statname", "string"), ("unitcd", "string"), ("unitname", "string")]
    code_label = {"unitcd": "Block Code" if level == "blk" else "District Code",
                  "not_held": kit.NOT_HELD_LABEL}
    if not group: cols.append(("mgtdesc", "string"))
    cols.append(("catdesc", "string"))
    cols += [(f"y{i}{s}", "number") for i in range(5) for s in "bg"] + [("not_held", "string")]
    order = [4, 3, 2, 1, 0]  # the oldest year first
    grid = ["unit"] + [f"c{i}{w}" for i in order for w in ("b", "g", "p")]
    lines = ["style: tabular", "orientation: landscape"] + arguments(leaf) + sql_block(sql) + columns(cols, code_label)
    lines += ["sort: \"unitname A\"", "grid: [" + ", ".join(grid) + "]"]
    stage = "Upper Primary ( Classes VI - VIII )" if upper else "Primary ( Classes I - V )"
    head = ["bands:", "  header:", kit.table_no(),
            obj(text="E n r o l m e n t    a n d    G e n d e r    P a r i t y    I n d e x", name="title_t",
                align="center", row=1),
            obj(text=stage, align="center", row=2), *kit.state(3, "statname"),
            obj(text="Social Category/Caste : ", name="t_caste", row=3),
            *kit.category(4)]
    if group: head.append(obj(text="", name="t_mgt", row=4))
    else: head += kit.management(4, "mgtdesc")
    head += [*kit.area(4, "[general]")]
    h = 5
    head.append(obj(text="Block Name" if level == "blk" else "District Name", row=h, rows=2, over="unit"))
    for i in order:
        head.append(obj(expression=f" {years[i]} ", format="[general]", row=h, over=[f"c{i}b", f"c{i}p"]))
        head += [obj(text="Boys", row=h + 1, over=f"c{i}b"), obj(text="Girls", row=h + 1, over=f"c{i}g"),
                 obj(text="G P I", row=h + 1, over=f"c{i}p")]
    def cells(agg):
        out = []
        w = (lambda x: f"Sum({x})") if agg else (lambda x: x)
        for i in order:
            for s in "bg":
                kw = dict(expression=w(f"y{i}{s}"), format="#,##0", align="right")
                kw.update(over=f"c{i}{s}") if agg else kw.update(name=f"c{i}{s}")
                out.append(obj(**kw))
            e = f"If( {w(f'y{i}b')} = 0, 0, {w(f'y{i}g')} / {w(f'y{i}b')} )"
            kw = dict(expression=e, format="0.00", align="right")
            kw.update(over=f"c{i}p") if agg else kw.update(name=f"c{i}p")
            out.append(obj(**kw))
        return out
    detail = ["  detail:", obj(column="unitname", name="unit")] + cells(False)
    summary = ["  summary:", obj(text="District Total" if level == "blk" else "State Total", over="unit")] + cells(True)
    summary.append(kit.not_held_line(1))
    lines += head + detail + summary + footer()
    write("host", name, lines)


def ner(leaf):
    """The NER of the two stages by district from the population and enrolment views the report
    builds for the social category :TCasteId. The enrolment view counts the pupils of the stages'
    ages for all categories together (the older census form keeps no ages by category): with one
    category chosen those pupils and the NER are left empty, with a line under the table saying
    why, as the category's population is no base for them."""
    name = "dw_rep_nerbg_dst"
    one = "CAST(:TCasteId AS INTEGER) BETWEEN 1 AND 5"
    ages = ",\n".join("  " + ", ".join(f"CASE WHEN {one} THEN NULL ELSE COALESCE(MAX(e.Enr{st}_Age{s}), 0) END AS age_{k}_{s.lower()}"
                                       for s in "BG") for k, st in (("p", "1To5"), ("u", "6To8")))
    sql = ("SELECT d.StatName AS statname, d.DistCd AS unitcd, d.DistName AS unitname,\n"
           "  COALESCE(SUM(p.TotPop_6To10B), 0) AS pop_p_b, COALESCE(SUM(p.TotPop_6To10G), 0) AS pop_p_g,\n"
           "  COALESCE(SUM(p.TotPop_11To13B), 0) AS pop_u_b, COALESCE(SUM(p.TotPop_11To13G), 0) AS pop_u_g,\n"
           f"{ages},\n  CASE WHEN {one} THEN 1 ELSE 0 END AS ages_missing\n"
           f"FROM {kit.source('dst')}\n"
           "JOIN KARVO_V_Population p ON SUBSTR(p.DistCd, 1, 4) = d.DistCd AND p.Ac_Year = :TYear\n"
           "LEFT JOIN KARVO_V_TotEnr e ON e.DistCd = d.DistCd\n"
           "GROUP BY d.StatName, d.DistCd, d.DistName")
    cols = [("statname", "string"), ("unitcd", "string"), ("unitname", "string")]
    cols += [(f"{k}_{st}_{s}", "number") for k in ("pop", "age") for st in "pu" for s in "bg"]
    cols.append(("ages_missing", "number"))
    grid = ["unit"] + [f"{k}_{st}_{s}" for st in "pu" for k in ("ce", "cp", "cr") for s in "bgt"]
    lines = ["style: tabular", "orientation: landscape"] + arguments(leaf) + sql_block(sql) + columns(
        cols, {"unitcd": "District Code", "ages_missing": "Ages of the category not held"})
    lines += ["sort: \"unitname A\"", "grid: [" + ", ".join(grid) + "]"]
    head = ["bands:", "  header:", kit.table_no(),
            obj(text="N e t    E n r o l m e n t    R a t i o", name="title_t", align="center", row=1),
            *kit.state(2, "statname"), *kit.year(3, format="[general]"),
            obj(text="Social Category/Caste : ", name="t_caste", row=3)]
    h = 4
    head.append(obj(text="District Name", row=h, rows=3, over="unit"))
    for st, words in (("p", "Primary ( Classes I - V / Age 6 - 10 )"), ("u", "Upper Primary ( Classes VI - VIII / Age 11 - 13 )")):
        head.append(obj(text=words, row=h, over=[f"ce_{st}_b", f"cr_{st}_t"]))
        for k, word in (("ce", "Enrolment of the Age"), ("cp", "Population"), ("cr", "N E R")):
            head.append(obj(text=word, row=h + 1, over=[f"{k}_{st}_b", f"{k}_{st}_t"]))
            head += [obj(text=t, row=h + 2, over=f"{k}_{st}_{s}") for s, t in (("b", "Boys"), ("g", "Girls"), ("t", "Total"))]
    def cells(agg):
        out = []
        w = (lambda x: f"Sum({x})") if agg else (lambda x: x)
        for st in "pu":
            for k, src in (("ce", "age"), ("cp", "pop")):
                for s in "bgt":
                    e = w(f"({src}_{st}_b + {src}_{st}_g)" if s == "t" else f"{src}_{st}_{s}")
                    kw = dict(expression=e, format="#,##0", align="right")
                    kw.update(over=f"{k}_{st}_{s}") if agg else kw.update(name=f"{k}_{st}_{s}")
                    out.append(obj(**kw))
            for s in "bgt":
                a = w(f"(age_{st}_b + age_{st}_g)" if s == "t" else f"age_{st}_{s}")
                p = w(f"(pop_{st}_b + pop_{st}_g)" if s == "t" else f"pop_{st}_{s}")
                # 0 where there are no children; empty where the pupils of the ages are not held
                kw = dict(expression=f"If( IsNull({a}), {a}, If( {p} = 0, 0, {a} / {p} * 100 ))", format="0.00",
                          align="right")
                kw.update(over=f"cr_{st}_{s}") if agg else kw.update(name=f"cr_{st}_{s}")
                out.append(obj(**kw))
        return out
    detail = ["  detail:", obj(column="unitname", name="unit")] + cells(False)
    summary = ["  summary:", obj(text="State Total", over="unit")] + cells(True)
    summary.append(obj(text="Enrolment of the age and NER left empty: the census of this year holds the pupils' ages "
                            "for all social categories together, not for one category.", name="ner_t", visible="Max(ages_missing) > 0", row=1))
    lines += head + detail + summary + footer()
    write("host", name, lines)


ENTRY = {"dw_population_all": "KARVO_Population_All", "dw_comprate": "KARVO_Pop4CompRate"}


def main():
    done = set()
    for leaf in leaves.read("enr41"):
        name = leaf.layout.lower()
        if name in done: continue
        done.add(name)
        group = name.endswith("_g")
        base = name[:-2] if group else name
        stem, level = base.rsplit("_", 1)
        if stem in ("dw_awp_enr_gpi", "dw_awp_enr_gpiupr"):
            gpi(leaf, stem.endswith("upr"), level, group)
        elif name == "dw_rep_nerbg_dst":
            ner(leaf)
        elif name == "dw_populationbyage_all_dst":
            entry_grid(leaf, name, "KARVO_PopDropByAge", "dst", True)
        elif stem in ENTRY:
            entry_grid(leaf, name, ENTRY[stem], level, False)
        elif stem in RATES:
            rate(leaf, stem, level, group)
        elif stem[len("dw_rep_enrby"):] in CLASSWISE:
            classwise(leaf, stem[len("dw_rep_enrby"):], level)
        else:
            raise SystemExit(f"ratio_layouts.py: no layout family makes {leaf.layout}")


if __name__ == "__main__":
    main()
