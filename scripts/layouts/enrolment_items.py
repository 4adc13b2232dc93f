#!/usr/bin/env python3
# Writes the enrolment layouts of the 2012 census form that show one row per place and item
# (kind of disability, age, medium, medium and caste, incentive) with the pupils
# of each class by sex: the members of a family differ only by their level (the state, the
# districts, the blocks of a district, the clusters of a block, the schools of a cluster) and by
# a management group. The build runs it (scripts/layouts/generate.py) into the generated root
# given as its argument; the names it writes and the arguments each declares, in the order passed,
# are those of the enrolment events' leaves (build/leaves/enr40.tsv) of its families. The layouts the dispatcher names but no library
# of the old program held go to host/, the others to viewmaker/.
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tabular as kit  # noqa: E402
from tabular import AREA, footer, obj, q  # noqa: E402
import leaves  # noqa: E402


# The levels of a family: the rows' places, the groups that head them and the location argument.
LEVELS = {
    "state": dict(places=[], level="( State Level )", where=""),
    "dst": dict(places=["dst"], level="( District Level )", where=""),
    "blk": dict(places=["dst", "blk"], level="( Block Level )",
                where="m.SchCd LIKE COALESCE(:TDistCd, '') || '%'"),
    "cls": dict(places=["dst", "blk", "cls"], level="( Cluster Level )",
                where="m.SchCd LIKE COALESCE(:TDistCd, '') || '%'"),
    # The schools of a cluster: the argument is the cluster's code.
    "sch": dict(places=["dst", "blk", "cls", "sch"], level="( School Level )",
                where="m.CluCd LIKE COALESCE(:TDistCd, '') || '%'"),
}
PLACES = {
    "dst": dict(cols=[("SUBSTR(m.SchCd, 1, 4)", "distcd"), ("d.DistName", "distname")], key="distcd",
                head=kit.caption("dst"), show="distname", total="District total:"),
    "blk": dict(cols=[("SUBSTR(m.SchCd, 1, 6)", "blkcd"), ("b.BlkName", "blkname")], key="blkcd",
                head=kit.caption("blk"), show="blkname", total="Block total:",
                join=kit.join("blk", "SUBSTR(m.SchCd, 1, 6)")),
    "cls": dict(cols=[("m.CluCd", "clucd"), ("c.CluName", "cluname")], key="clucd",
                head=kit.caption("cls"), show="cluname", total="Cluster total:",
                join=kit.join("cls", "m.CluCd", outer=True)),
    "sch": dict(cols=[("m.SchCd", "schcd"), ("s.SchName", "schname")], key="schcd",
                head=kit.caption("sch"), show="schname", code="schcd", total="School total:",
                join=kit.join("sch", "m.SchCd", outer=True)),
}
TOTAL_OF = {"state": "State Total:", "dst": "All Districts total:", "blk": "District/All blocks total:",
            "cls": "Block/All clusters total:", "sch": "Cluster/All schools total:"}

# Code tables shown for items.
DISABILITY = {"layout": "ddw_disability", "data": "entity_id", "display": "entity_desc"}
MEDIUM = {"layout": "ddw_medinstr", "data": "medinstr_id", "display": "medinstr_desc"}
CASTE = {"layout": "ddw_caste", "data": "entity_id", "display": "entity_desc"}
# The social category of the age rows (5 is the Muslim group, as the report window's caste choice
# names it).
AGE_CASTE = [(0, "0 - All Categories"), (1, "1 - General"), (2, "2 - SC"), (3, "3 - ST"), (4, "4 - OBC"),
             (5, "5 - Muslim")]
CASTE_GROUP = [(1, "Enrolment by Medium of Instruction"), (2, "Enrolment by Medium of Instruction out of total")]
# The pages of the media (code 29) and the media by caste (code 25): the banner over the header;
# the media's state list closes with "State Total:", every other member with the trailers of its
# places only (a list below the district is of one district, whose trailer is then its total:
# "District/All blocks total:", in every member of the media by caste).
BELOW_DISTRICT = {lv: "District/All blocks total:" for lv in ("blk", "cls", "sch")}
# the media pages print no level line; by medium and caste they head their rows by the medium
MEDIA_PAGES = dict(banner=True, summaries=["state"], district_total=BELOW_DISTRICT, level_text=False)
MEDIA_CASTE_PAGES = dict(banner=True, summaries=[], level_text=False, row_head="Medium of Instruction",
                         district_total=dict(BELOW_DISTRICT, dst="District/All blocks total:"))


def item(expr, name, heading, codes=None, group=False, caption=None):
    """An item column of the rows: its selection, name, heading, code table (a drop-down or a list
    of values), whether the rows are grouped by it (the last item never is) and, for a group, the
    caption of its header."""
    return dict(expr=expr, name=name, heading=heading, codes=codes, group=group, caption=caption)


# The designed page of the families of codes 21 and 24 (`designed` below): the header banner, no
# level line, the descriptions as `SchCat_Desc` and `SchMgt_Desc`, only the innermost place closed
# by "Total" (the school too), and no summary but where `summary` names one.
DESIGNED = dict(picture=True, level_text=False, cat="SchCat_Desc", mgt="SchMgt_Desc", total="Total",
                innermost_total=True, summary={})

FAMILIES = [
    # Children with special needs by kind of disability (code 21); the rows are headed "District"
    # but for the state's, whose rows close with "All District total".
    dict(stem="dw_rep_cwsnsummary", title="C W S N       S u m m a r y", source="KARVO_Disability09 x",
         items=[item("x.Disability_Type", "disability_type", "Type of disability", DISABILITY)],
         host=["sch_g"], designed=dict(DESIGNED, summary={"state": "All District total"},
                                       heading={"state": "Type of disability", "": "District"})),
    # Pupils by single age for one social category (code 24): the counts under the census
    # columns' names (C1B ...), the category of the rows (CasteId) in the header by its code table.
    dict(stem="dw_rep_enragebycaste", title="Enrolment in current academic session (By Age Grade)",
         source="KARVO_EnrAgeByCaste x", cols="C{n}{s}", caste=True, levels=["dst", "blk", "cls", "sch"],
         items=[item("x.AgeId", "ageid", "Age")], host=["dst_g", "blk_g", "cls_g", "sch_g"],
         designed=dict(DESIGNED, names="c{n}{s}")),
    # Pupils by medium of instruction (code 29).
    dict(stem="dw_rep_enrbymed2012", title="E n r o l m e n t       S u m m a r y", source="KARVO_EnrMedInstr x",
         items=[item("x.Medium", "medium", "Medium of Instruction", MEDIUM)], host=["sch_g"], **MEDIA_PAGES),
    dict(stem="dw_rep_enrbymed2012Ele", title="E n r o l m e n t       S u m m a r y", source="KARVO_EnrMedInstr x",
         classes=range(1, 9), stages=[("Total 1 to 5", "c1to5", range(1, 6)), ("Total 6 to 8", "c6to8", range(6, 9))],
         items=[item("x.Medium", "medium", "Medium of\rInstruction", MEDIUM)], levels=["state", "dst"], nogroup=True,
         **MEDIA_PAGES),
    dict(stem="dw_rep_enrbymed2012Sec", title="E n r o l m e n t       S u m m a r y", source="KARVO_EnrMedInstr x",
         classes=range(9, 13), stages=[("Total 9 to 10", "c9to10", range(9, 11)),
                                       ("Total 11 to 12", "c11to12", range(11, 13))],
         items=[item("x.Medium", "medium", "Medium of\rInstruction", MEDIUM)], levels=["state", "dst"], nogroup=True,
         host=["state", "dst"], **MEDIA_PAGES),
    # Pupils by medium and social category (code 25): a school without rows there gives a row of
    # its own without medium or caste, with zeros.
    dict(stem="dw_rep_enrbymedbycaste2012",
         title="E n r o l m e n t       b y     C a s t e     b y     M e d i u m     o f     i n s t r u c t i o n",
         source="KARVO_EnrByCasteMedium x", outer=True, out_of_total="casteidgroup = 2", **MEDIA_CASTE_PAGES,
         items=[item("x.MediumId", "mediumid", "Medium of Instruction", MEDIUM, group=True,
                     caption="Medium of instruction :"),
                item("x.CasteIdGroup", "casteidgroup", "Group", CASTE_GROUP, group=True, caption="",
                     ),
                item("x.CasteId", "casteid", "Caste", CASTE)],
         host=["state_g", "dst_g", "blk_g", "cls_g", "sch_g"]),
    dict(stem="dw_rep_enrbymedbycaste2012Ele",
         title="E n r o l m e n t       b y     C a s t e     b y     M e d i u m     o f     i n s t r u c t i o n",
         source="KARVO_EnrByCasteMedium x", outer=True, out_of_total="casteidgroup = 2", classes=range(1, 9),
         stages=[("Total 1 to 5", "c1to5", range(1, 6)), ("Total 6 to 8", "c6to8", range(6, 9))],
         items=[item("x.MediumId", "mediumid", "Medium of Instruction", MEDIUM, group=True,
                     caption="Medium of instruction :"),
                item("x.CasteIdGroup", "casteidgroup", "Group", CASTE_GROUP, group=True, caption=""),
                item("x.CasteId", "casteid", "Caste", CASTE)],
         levels=["state", "dst"], nogroup=True, host=["state", "dst"], **MEDIA_CASTE_PAGES),
    dict(stem="dw_rep_enrbymedbycaste2012Sec",
         title="E n r o l m e n t       b y     C a s t e     b y     M e d i u m     o f     i n s t r u c t i o n",
         source="KARVO_EnrByCasteMedium x", outer=True, out_of_total="casteidgroup = 2", classes=range(9, 13),
         stages=[("Total 9 to 10", "c9to10", range(9, 11)), ("Total 11 to 12", "c11to12", range(11, 13))],
         items=[item("x.MediumId", "mediumid", "Medium of Instruction", MEDIUM, group=True,
                     caption="Medium of instruction :"),
                item("x.CasteIdGroup", "casteidgroup", "Group", CASTE_GROUP, group=True, caption=""),
                item("x.CasteId", "casteid", "Caste", CASTE)],
         levels=["state", "dst"], nogroup=True, host=["state", "dst"], **MEDIA_CASTE_PAGES),
]


INCENTIVE = [(1, "Free Textbooks"), (2, "Stationery"), (3, "Uniform"), (4, "Attendance Scholarship"), (5, "Others")]
# Students getting each incentive in the classes of a stage, with the stage's total (codes 33,
# 34, 36 and 37 from 2012-13); named by the dispatcher only, so in the host's library.
for p, stage, lo, hi in (("p", "P r i m a r y", 1, 5), ("u", "U p p e r    P r i m a r y", 6, 8),
                         ("s", "S e c o n d a r y", 9, 10), ("h", "H r.    S e c o n d a r y", 11, 12)):
    FAMILIES.append(
        dict(stem=f"dw_rep_{p}incentives2012",
             title=f"S t u d e n t s    g e t t i n g    I n c e n t i v e s    ( {stage} )",
             source="KARVO_Incentives09 x", on=" AND x.ItemIdGroup = 1", classes=range(lo, hi + 1),
             stages=[(f"Total {kit.roman(lo)} - {kit.roman(hi)}", f"c{lo}to{hi}", range(lo, hi + 1))],
             items=[item("x.ItemId", "itemid", "Incentive", INCENTIVE)], levels=["state", "dst", "blk", "cls"],
             # a pupil may get several incentives: the kinds are not added together
             no_totals=True,
             host=["state", "state_g", "dst", "dst_g", "blk", "blk_g", "cls", "cls_g"]))


def members_of(f):
    levels = f.get("levels", ["state", "dst", "blk", "cls", "sch"])
    out = []
    for lv in levels:
        out.append((lv, False))
        if not f.get("nogroup"):
            out.append((lv, True))
    return out


def layout(name, args, f, lv, grp):
    classes = list(f.get("classes", range(1, 13)))
    colpat = f.get("cols", "C{n}_{s}")
    stages = f.get("stages", [])
    items = f["items"]
    places = [PLACES[p] for p in LEVELS[lv]["places"]]
    own = f.get("designed", {})
    catcol, mgtcol = own.get("cat", "catdesc"), own.get("mgt", "mgtdesc")

    def cn(n, s):
        """The name of the count of class n and sex s ("b" or "g")."""
        return own.get("names", "c{n}_{s}").format(n=n, s=s.lower())

    counts = [cn(n, s) for n in classes for s in "BG"]

    sel = ["d.StatName statname"]
    for p in places:
        sel += [f"{e} {n}" for e, n in p["cols"]]
    sel += [f"{it['expr']} {it['name']}" for it in items]
    if f.get("caste"):
        sel.append("x.CasteId casteid")
    sel.append(f"{kit.CATEGORY_TEXT} {catcol}")
    if not grp:
        sel.append(f"{kit.MANAGEMENT_TEXT} {mgtcol}")
    for n in classes:
        for s in "BG":
            src = colpat.format(n=n, s=s)
            sel.append(f"SUM(COALESCE(x.{src}, 0)) {cn(n, s)}")
    rows_of = ("x.SchCd = m.SchCd AND x.Ac_Year = m.Ac_Year" + (" AND x.CasteId = :TCasteId" if f.get("caste") else "")
               + f.get("on", ""))
    # The item rows of an inner family are joined as a CROSS JOIN with their condition in the
    # WHERE: the same rows, and SQLite then keeps the schools as the outer loop (a district's
    # schools, each one's item rows found by their key) where it would otherwise read the whole
    # year's item rows and look up each one's school.
    joins = [kit.join("dst", "SUBSTR(m.SchCd, 1, 4)"),
             f"LEFT JOIN {f['source']} ON {rows_of}" if f.get("outer") else f"CROSS JOIN {f['source']}"]
    joins += [p["join"] for p in places if "join" in p]
    where = ["m.Ac_Year = :TYear", "COALESCE(m.SchStatus, 1) = 0",
             *kit.selection_filters("m", group=grp)]
    if not f.get("outer"):
        where.append(rows_of)
    if LEVELS[lv]["where"]:
        where.append(LEVELS[lv]["where"])
    groupby = ["d.StatName"] + [e for p in places for e, _ in p["cols"]] + [it["expr"] for it in items]
    if f.get("caste"):
        groupby.append("x.CasteId")

    L = [f"name: {name}", "style: tabular", "orientation: landscape", "arguments:"] + leaves.declared(args)
    L.append("sql: |")
    L.append("  SELECT " + ",\n    ".join(sel))
    L.append("  FROM " + f.get("register", "KARVO_Master") + " m")
    L += ["  " + j for j in joins]
    L.append("  WHERE " + "\n    AND ".join(where))
    L.append("  GROUP BY " + ", ".join(groupby))
    L.append("columns:")
    L.append('  - {name: statname, type: string, label: "State"}')
    for p in places:
        L.append(f"  - {{name: {p['cols'][0][1]}, type: string, label: {q(p['head'].rstrip(' :') + ' Code')}}}")
        L.append(f"  - {{name: {p['cols'][1][1]}, type: string, label: {q(p['head'].rstrip(' :'))}}}")
    # The heading over the last item: its own, or the member's row heading (which a save's label
    # carries before the item's).
    headings = own.get("heading", {})
    heading = headings.get(lv, headings.get("", f.get("row_head", items[-1]["heading"])))
    for it in items:
        label = it["heading"].replace(chr(13), " ")
        if it is items[-1] and heading != it["heading"]:
            label = f"{heading} / {label}"
        L.append(f"  - {{name: {it['name']}, type: number, label: {q(label)}}}")
    if f.get("caste"):
        L.append('  - {name: casteid, type: number, label: "Social Category"}')
    L.append(f'  - {{name: {catcol}, type: string, label: "Category"}}')
    if not grp:
        L.append(f'  - {{name: {mgtcol}, type: string, label: "Management"}}')
    for n in classes:
        for s, sx in (("b", "Boys"), ("g", "Girls")):
            L.append(f"  - {{name: {cn(n, s)}, type: number, label: {q('Class ' + kit.roman(n) + ' ' + sx)}}}")
    if stages:
        L.append("computed:")
        for _, sn, rng in stages:
            for s in "bg":
                L.append(f"  - {{name: {sn}_{s}, expression: {q(' + '.join(f'c{n}_{s}' for n in rng))}}}")
            L.append(f"  - {{name: {sn}, expression: {q(sn + '_b + ' + sn + '_g')}}}")
    codes = [(it["name"], it["codes"]) for it in items if it["codes"]]
    if own and f.get("caste"):
        codes.append(("casteid", AGE_CASTE))
    if codes:
        L.append("codetables:")
        for name_, c in codes:
            if isinstance(c, dict):
                L.append(f"  {name_}: {{layout: {c['layout']}, data: {c['data']}, display: {c['display']}}}")
            else:
                L.append(f"  {name_}:\n    values:")
                L += [f"      - [{v}, {q(t)}]" for v, t in c]
    L.append("sort: " + q(", ".join([p["key"] + " A" for p in places] + [it["name"] + " A" for it in items])))

    # The table's columns: the last item, the counts, the stage totals.
    shown = items[-1]["name"]
    stagecols = [f"{sn}{x}" for _, sn, _ in stages for x in ("_b", "_g", "")]
    grid = [shown] + counts + stagecols
    first, last = shown, grid[-1]

    # A place's totals leave out the rows of the family's `out_of_total` item group: its pupils
    # are counted in the other rows too (code 25: the Muslim pupils are among the four castes).
    again = f.get("out_of_total")

    def sums(level, every=False):
        out = []
        at = f" for group {level}" if level else ""
        for c in counts + stagecols:
            e = f"Sum({c}{at})"
            if again and not every:
                e += f" - Sum(If( {again}, {c}, 0 ){at})"
            out.append(obj(expression=e, format="#,##0", align="right", over=c))
        return out

    groups = []
    glevel = 0
    for p in places:
        glevel += 1
        head = [obj(text=p["head"])]
        if "code" in p:
            head.append(obj(column=p["code"]))
        head.append(obj(column=p["show"]))
        if own:  # the innermost place only, the school's too
            trail = [obj(text=own["total"], over=first)] + sums(glevel) if p is places[-1] else []
        else:
            label = f.get("district_total", {}).get(lv, p["total"]) if p is PLACES["dst"] else p["total"]
            trail = [] if p is PLACES["sch"] or f.get("no_totals") else [obj(text=label, over=first)] + sums(glevel)
        groups.append((p["key"], head, trail))
    for it in items[:-1]:
        glevel += 1
        head = ([obj(text=it["caption"])] if it["caption"] else []) + [obj(column=it["name"])]
        trail = [obj(text="Total by caste:", over=first)] + sums(glevel, True) if it["name"] == "casteidgroup" else []
        groups.append((it["name"], head, trail))
    if groups:
        L.append("groups:")
        for key, head, trail in groups:
            L.append(f"  - by: [{key}]")
            L.append("    header:")
            L += ["  " + o for o in head]
            if trail:
                L.append("    trailer:")
                L += ["  " + o for o in trail]
    L.append("grid: [" + ", ".join(grid) + "]")

    L.append("bands:")
    L.append("  header:")
    top = len(L)
    L.append(kit.table_no())
    L.append(obj(text=f["title"], name="title_t", align="center", row=1))
    if own.get("level_text", f.get("level_text", True)):
        L.append(obj(text=LEVELS[lv]["level"], name="level_t", align="center", row=2))
    L += kit.state(3, "statname")
    L += kit.year(3, format="[general]")
    L += kit.category(4, catcol)
    L += kit.management(4, None if grp else mgtcol, mark=grp)
    L += kit.area(4, "[general]")
    if own and f.get("caste"):
        L.append(obj(text="Social Category :", row=5))
        L.append(obj(column="casteid", row=5))
    elif f.get("caste"):
        L.append(obj(text="Social Category :", row=5))
        L.append(obj(expression="If( TCasteId = 0, 'All Categories', If( TCasteId = 1, 'General', If( TCasteId = 2, 'SC',"
                                " If( TCasteId = 3, 'ST', If( TCasteId = 4, 'OBC', If( TCasteId = 5, 'Muslim', ''))))))",
                     name="caste_c", format="[general]", row=5))
    h = 6
    L.append(obj(text=heading, name="stat_t" if headings else None, row=h, rows=2, over=first))
    for n in classes:
        L.append(obj(text="Class " + kit.roman(n), row=h, over=[cn(n, "b"), cn(n, "g")]))
    for title, sn, _ in stages:
        L.append(obj(text=title, row=h, over=[f"{sn}_b", sn]))
    for n in classes:
        L.append(obj(text="Boys", row=h + 1, over=cn(n, "b")))
        L.append(obj(text="Girls", row=h + 1, over=cn(n, "g")))
    for _, sn, _ in stages:
        L.append(obj(text="Boys", row=h + 1, over=f"{sn}_b"))
        L.append(obj(text="Girls", row=h + 1, over=f"{sn}_g"))
        L.append(obj(text="Total", row=h + 1, over=sn))
    if own.get("picture") or f.get("banner"):
        L[top:] = kit.under_picture(L[top:])
    L.append("  detail:")
    L.append(obj(column=shown))
    for c in counts:
        L.append(obj(column=c, format="#,##0", align="right"))
    for c in stagecols:
        L.append(obj(expression=c, name=c, format="#,##0", align="right"))
    if own:
        ending = own["summary"].get(lv)
    else:
        ending = None if f.get("no_totals") or lv not in f.get("summaries", LEVELS) else TOTAL_OF[lv]
    if ending:
        L.append("  summary:")
        L.append(obj(text=ending, over=first))
        L += sums(0)
    L += footer()
    member = lv + ("_g" if grp else "")
    folder = "host" if member in f.get("host", []) else "viewmaker"
    return folder, name, "\n".join(L) + "\n"


# The academic year after the year Y1 ("2011-12" gives "2012-13"), in SQL both backends run.
REPORT_YEAR = ("(CAST(CAST(SUBSTR(:Y1, 1, 4) AS INTEGER) + 1 AS VARCHAR(4)) || '-' || "
               "SUBSTR(CAST(CAST(SUBSTR(:Y1, 6, 2) AS INTEGER) + 101 AS VARCHAR(3)), 2, 2))")


def awp(name, args, upr, lv, grp):
    """Enrolment of the primary (or upper primary) classes over five years, the report year and
    the four before it, newest first, for the annual work plan: one row per district (or block of
    the district), boys, girls and both for each year, for the social category of the caste views.
    The years of the 2012 census form come from the caste view of the year, the earlier ones from
    its previous-year twin. The blocks' members are given the four earlier years only: their
    report year is the one after Y1 (`tyear`)."""
    classes = range(6, 9) if upr else range(1, 6)
    ty = ":TYear" if lv != "blk" else REPORT_YEAR
    years = [ty, ":Y1", ":Y2", ":Y3", ":Y4"]
    tot = {x: " + ".join(f"COALESCE(t.C{n}_Tot{x}, 0)" for n in classes) for x in "BG"}
    place = PLACES["blk"] if lv == "blk" else PLACES["dst"]
    sel = ["d.StatName statname", "d.DistName distname"] + [f"{e} {n}" for e, n in place["cols"] if n != "distname"]
    sel.append(f"{kit.CATEGORY_TEXT} catdesc")
    if not grp:
        sel.append(f"{kit.MANAGEMENT_TEXT} mgtdesc")
    if lv == "blk":
        sel.append(f"{ty} tyear")
    # A year of the five whose enrolment the census does not hold (no row of the year in the view
    # of its census form) has empty cells; not_held names those years, oldest first.
    for i, y in enumerate(years):
        for x in "BG":
            sel.append(kit.if_held(i, f"SUM(CASE WHEN m.Ac_Year = {y} THEN {tot[x]} ELSE 0 END)") + f" y{i}_{x.lower()}")
    sel.append(kit.not_held(years, oldest_first=list(reversed(range(5)))) + " AS not_held")
    held = lambda y: (f"EXISTS (SELECT 1 FROM KARVO_V_TotEnrolment_Pyear WHERE Ac_Year = {y} AND Ac_Year < '2012-13')"
                      f" OR EXISTS (SELECT 1 FROM KARVO_V_TotEnrolment WHERE Ac_Year = {y} AND Ac_Year >= '2012-13')")
    cols8 = ", ".join(f"C{n}_Tot{x}" for n in range(1, 9) for x in "BG")
    L = [f"name: {name}", "style: tabular", "orientation: landscape", "arguments:"] + leaves.declared(args)
    L.append("sql: |")
    L.append("  SELECT " + ",\n    ".join(sel))
    L.append("  FROM KARVO_KeyVar m")
    L.append("  " + kit.held_years(years, held).replace("\n", "\n  "))
    L.append(f"  {kit.join('dst', 'SUBSTR(m.SchCd, 1, 4)')}")
    L.append(f"  JOIN (SELECT SchCd, Ac_Year, {cols8} FROM KARVO_V_TotEnrolment_Pyear WHERE Ac_Year < '2012-13'")
    L.append(f"        UNION ALL SELECT SchCd, Ac_Year, {cols8} FROM KARVO_V_TotEnrolment WHERE Ac_Year >= '2012-13') t")
    L.append("    ON t.SchCd = m.SchCd AND t.Ac_Year = m.Ac_Year")
    if lv == "blk":
        L.append("  " + place["join"])
    where = [f"m.Ac_Year IN ({', '.join(years)})", "COALESCE(m.SchStatus, 1) = 0",
             *kit.selection_filters("m", group=grp)]
    if lv == "blk":
        where.append("SUBSTR(m.SchCd, 1, 4) = :TDistCd")
    L.append("  WHERE " + "\n    AND ".join(where))
    gb = ["d.StatName", "d.DistName"] + [e for e, n in place["cols"] if n != "distname"] + kit.held_group(years)
    L.append("  GROUP BY " + ", ".join(gb))
    L.append("columns:")
    L.append('  - {name: statname, type: string, label: "State"}')
    L.append('  - {name: distname, type: string, label: "District Name"}')
    for i, (e, n) in enumerate(place["cols"]):
        if n != "distname":
            L.append(f"  - {{name: {n}, type: string, label: {q(place['head'].rstrip(' :') + (' Code' if i == 0 else ' Name'))}}}")
    L.append('  - {name: catdesc, type: string, label: "Category"}')
    if not grp:
        L.append('  - {name: mgtdesc, type: string, label: "Management"}')
    if lv == "blk":
        L.append('  - {name: tyear, type: string, label: "Report year"}')
    for i in range(5):
        for x, word in (("b", "Boys"), ("g", "Girls")):
            L.append(f"  - {{name: y{i}_{x}, type: number, label: {q(('Report year' if i == 0 else f'Year -{i}') + ' ' + word)}}}")
    L.append(f"  - {{name: not_held, type: string, label: {q(kit.NOT_HELD_LABEL)}}}")
    L.append("sort: " + q((place["key"] if lv == "blk" else "distcd") + " A"))
    cells = [f"c{i}_{x}" for i in range(5) for x in ("b", "g", "t")]
    L.append("grid: [sl_no, unit, " + ", ".join(cells) + "]")
    L.append("bands:")
    L.append("  header:")
    L.append(kit.table_no())
    title = "T i m e    S e r i e s    E n r o l m e n t    ( A W P )"
    L.append(obj(text=title, name="title_t", align="center", row=1))
    stage = "( Upper Primary : Classes VI - VIII )" if upr else "( Primary : Classes I - V )"
    L.append(obj(text=stage + ("  ( District Level )" if lv == "blk" else "  ( State Level )"), name="level_t",
                 align="center", row=2))
    L += kit.state(3, "statname")
    if lv == "blk":
        L.append(obj(text=kit.caption("dst"), row=3))
        L.append(obj(column="distname", row=3))
        L += [obj(text="Year  :", name="ac_year_t", row=3), obj(column="tyear", name="year_c", row=3)]
    else:
        L += kit.year(3, format="[general]")
    L += kit.category(4)
    L += kit.management(4, None if grp else "mgtdesc", mark=grp)
    L += kit.area(4, "[general]")
    L.append(obj(text="Social Category/Caste : ", name="t_caste", row=5))
    L.append(obj(text="Sl. #", row=6, rows=2, over="sl_no"))
    L.append(obj(text="Block Name" if lv == "blk" else "District Name", row=6, rows=2, over="unit"))
    for i, y in enumerate(years):
        if i == 0 and lv == "blk":
            L.append(obj(column="tyear", row=6, over=[f"c{i}_b", f"c{i}_t"]))
        else:
            L.append(obj(expression=f" {y[1:]} ", format="[general]", row=6, over=[f"c{i}_b", f"c{i}_t"]))
    for i in range(5):
        L.append(obj(text="Boys", row=7, over=f"c{i}_b"))
        L.append(obj(text="Girls", row=7, over=f"c{i}_g"))
        L.append(obj(text="Total", row=7, over=f"c{i}_t"))
    L.append("  detail:")
    L.append(obj(expression="GetRow()", name="sl_no", align="right"))
    L.append(obj(column="blkname" if lv == "blk" else "distname", name="unit"))
    for i in range(5):
        L.append(obj(column=f"y{i}_b", name=f"c{i}_b", format="#,##0", align="right"))
        L.append(obj(column=f"y{i}_g", name=f"c{i}_g", format="#,##0", align="right"))
        L.append(obj(expression=f"y{i}_b + y{i}_g", name=f"c{i}_t", format="#,##0", align="right"))
    L.append("  summary:")
    L.append(obj(text="District Total" if lv == "blk" else "State Total", over=["sl_no", "unit"]))
    for i in range(5):
        L.append(obj(expression=f"Sum(y{i}_b)", format="#,##0", align="right", over=f"c{i}_b"))
        L.append(obj(expression=f"Sum(y{i}_g)", format="#,##0", align="right", over=f"c{i}_g"))
        L.append(obj(expression=f"Sum(y{i}_b) + Sum(y{i}_g)", format="#,##0", align="right", over=f"c{i}_t"))
    L.append(kit.not_held_line(1))
    L += footer()
    return "host", name, "\n".join(L) + "\n"


# The ages counted as a class's own (the official ages of its stage from the class's first usual
# age), as the enrolment view counts them for all categories together.
OWN_AGES = {"p": [(1, 6, 10), (2, 6, 10), (3, 7, 10), (4, 8, 10), (5, 9, 10)], "up": [(6, 11, 13), (7, 11, 13), (8, 12, 13)]}
ONE_CATEGORY = "CAST(:TCasteId AS INTEGER) BETWEEN 1 AND 5"


def category_ages(stages):
    """Per district, the pupils of the social category chosen at their classes' own ages, from the
    2012 form's ages by category; a district whose schools hold no age row of the category has no
    row (its NER stays empty)."""
    cols = []
    for st, *_ in stages:
        for x in "BG":
            terms = [f"CASE WHEN x.AgeId BETWEEN {a} AND {b} THEN COALESCE(x.C{c}{x}, 0) ELSE 0 END"
                     for c, a, b in OWN_AGES[st]]
            cols.append(f"SUM({' + '.join(terms)}) age_{st}_{x.lower()}")
    return ("  LEFT JOIN (SELECT SUBSTR(k.SchCd, 1, 4) DistCd,\n          " + ",\n          ".join(cols) +
            "\n        FROM KARVO_KeyVar k JOIN KARVO_EnrAgeByCaste x ON x.SchCd = k.SchCd AND x.Ac_Year = k.Ac_Year"
            "\n        WHERE k.Ac_Year = :TYear AND COALESCE(k.SchStatus, 1) = 0 AND x.CasteId = :TCasteId"
            "\n        GROUP BY SUBSTR(k.SchCd, 1, 4)) a ON a.DistCd = d.DistCd")


def gross_ratio(name, args, form, by_category):
    """Gross and net enrolment ratios of the districts: enrolment of classes I-V and VI-VIII (all
    ages, and of the stage's ages) per 100 children of ages 6-10 and 11-13, over the two views the
    report builds first. The population view may be keyed by the places below a district (its key
    follows the level chosen): each district adds up the rows of its places, once.
    The enrolment view counts the pupils of the stage's ages for all categories together: with one
    social category chosen the NER takes that category's own pupils of those ages from the ages by
    category (`by_category`, the 2012 form), and is left empty where the census holds no such ages
    (the older form keeps no ages by category), with a line under the table saying why."""
    stages = [("p", "6To10", "C1To5", "Enr1To5", "Primary ( Classes I - V / Age 6 - 10 )"),
              ("up", "11To13", "C6To8", "Enr6To8", "Upper Primary ( Classes VI - VIII / Age 11 - 13 )")]
    inner = ", ".join(f"SUM(COALESCE(TotPop_{band}{x}, 0)) pop_{st}_{x.lower()}" for st, band, _, _, _ in stages for x in "BG")
    sel = ["d.StatName statname", "d.DistCd distcd", "d.DistName distname"]
    for st, band, enr, age, _ in stages:
        for x in "BG":
            own = f"a.age_{st}_{x.lower()}" if by_category else "NULL"
            sel.append(f"COALESCE(p.pop_{st}_{x.lower()}, 0) pop_{st}_{x.lower()}")
            sel.append(f"COALESCE(e.{enr}_TotEnr{x}, 0) enr_{st}_{x.lower()}")
            sel.append(f"CASE WHEN {ONE_CATEGORY} THEN {own} ELSE COALESCE(e.{age}_Age{x}, 0) END age_{st}_{x.lower()}")
    sel.append(f"CASE WHEN {ONE_CATEGORY} AND {'a.DistCd IS NULL' if by_category else '1 = 1'} THEN 1 ELSE 0 END"
               " ages_missing")
    L = [f"name: {name}", "style: tabular", "orientation: landscape", "arguments:"] + leaves.declared(args)
    L.append("sql: |")
    L.append("  SELECT " + ",\n    ".join(sel))
    L.append("  FROM " + kit.source("dst"))
    L.append(f"  JOIN (SELECT SUBSTR(DISTCD, 1, 4) DistCd, {inner}")
    L.append("        FROM KARVO_V_Population WHERE Ac_Year = :TYear GROUP BY SUBSTR(DISTCD, 1, 4)) p ON p.DistCd = d.DistCd")
    L.append("  LEFT JOIN KARVO_V_TotEnr e ON e.DistCd = d.DistCd")
    if by_category:
        L.append(category_ages(stages))
    L.append("columns:")
    L.append('  - {name: statname, type: string, label: "State"}')
    L.append('  - {name: distcd, type: string, label: "District Code"}')
    L.append('  - {name: distname, type: string, label: "District Name"}')
    for st, _, _, _, _ in stages:
        for x, word in (("b", "Boys"), ("g", "Girls")):
            for c, text in (("pop", "Population"), ("enr", "Enrolment"), ("age", "Enrolment of the ages")):
                L.append(f"  - {{name: {c}_{st}_{x}, type: number, label: {q(text + ' ' + st.upper() + ' ' + word)}}}")
    L.append('  - {name: ages_missing, type: number, label: "Ages of the category not held"}')
    L.append('sort: "distcd A"')
    cells = [f"{c}_{st}_{x}" for st, *_ in stages for c in ("cpop", "cenr", "ger", "ner") for x in ("b", "g", "t")]
    L.append("grid: [unit, " + ", ".join(cells) + "]")
    L.append("bands:")
    L.append("  header:")
    L.append(kit.table_no())
    L.append(obj(text="G r o s s    a n d    N e t    E n r o l m e n t    R a t i o", name="title_t", align="center", row=1))
    L.append(obj(text=f"( District Level )  ( {form} )", name="level_t", align="center", row=2))
    L += kit.state(3, "statname")
    L += kit.year(3, format="[general]")
    L.append(obj(text="", name="t_mgt", row=3))
    L.append(obj(text="Social Category/Caste : ", name="t_caste", row=4))
    L.append(obj(text="District Name", row=5, rows=3, over="unit"))
    for st, _, _, _, text in stages:
        L.append(obj(text=text, row=5, over=[f"cpop_{st}_b", f"ner_{st}_t"]))
    for st, *_ in stages:
        for c, text in (("cpop", "Population"), ("cenr", "Enrolment"), ("ger", "G E R"), ("ner", "N E R")):
            L.append(obj(text=text, row=6, over=[f"{c}_{st}_b", f"{c}_{st}_t"]))
    for st, *_ in stages:
        for c in ("cpop", "cenr", "ger", "ner"):
            for x, word in (("b", "Boys"), ("g", "Girls"), ("t", "Total")):
                L.append(obj(text=word, row=7, over=f"{c}_{st}_{x}"))

    def T(c, st, x, agg=False):
        f = (lambda v: f"Sum({v})") if agg else (lambda v: v)
        return f"({f(f'{c}_{st}_b')} + {f(f'{c}_{st}_g')})" if x == "t" else f(f"{c}_{st}_{x}")

    def cellset(agg):
        out = []
        for st, *_ in stages:
            for x in ("b", "g", "t"):
                out.append((f"cpop_{st}_{x}", T("pop", st, x, agg), "#,##0"))
            for x in ("b", "g", "t"):
                out.append((f"cenr_{st}_{x}", T("enr", st, x, agg), "#,##0"))
            for x in ("b", "g", "t"):
                out.append((f"ger_{st}_{x}", f"{T('enr', st, x, agg)} / {T('pop', st, x, agg)} * 100", "0.00"))
            for x in ("b", "g", "t"):
                # The state's NER is left empty too where a district's is (a ratio divided by 0
                # is empty): it would set some districts' pupils against every district's children.
                whole = " / If(Sum(ages_missing) > 0, 0, 1)" if agg else ""
                out.append((f"ner_{st}_{x}", f"{T('age', st, x, agg)} / {T('pop', st, x, agg)} * 100{whole}", "0.00"))
        return out

    L.append("  detail:")
    L.append(obj(column="distname", name="unit"))
    for n, e, fmt in cellset(False):
        L.append(obj(expression=e, name=n, format=fmt, align="right"))
    L.append("  summary:")
    L.append(obj(text="State Total", over="unit"))
    for n, e, fmt in cellset(True):
        L.append(obj(expression=e, format=fmt, align="right", over=n))
    L.append(obj(text="GER: enrolment of the stage's classes per 100 children of its ages; NER: the same for the "
                      "pupils of those ages. A ratio without population is left empty.", row=1))
    why = ("NER left empty: the census holds no ages of this social category for the district's schools."
           if by_category else
           "NER left empty: the census of this year holds the pupils' ages for all social categories together, "
           "not for one category.")
    L.append(obj(text=why, name="ner_t", visible="Sum(ages_missing) > 0", row=2))
    L += footer()
    return "host", name, "\n".join(L) + "\n"


def dropdowns():
    """The drop-downs the item columns are shown through."""
    caste = ("name: ddw_caste\nstyle: grid\ndescription: Social categories by code.\nsql: |\n"
             "  SELECT 1 entity_id, 'General' entity_desc\n  UNION ALL SELECT 2, 'SC'\n  UNION ALL SELECT 3, 'ST'\n"
             "  UNION ALL SELECT 4, 'OBC'\n  UNION ALL SELECT 5, 'Muslim'\ncolumns:\n  - {name: entity_id, type: number, label: \"Code\"}\n"
             "  - {name: entity_desc, type: string, label: \"Social Category\"}\nsort: \"entity_id A\"\ngrid: [entity_id, entity_desc]\nbands:\n"
             "  detail:\n    - {column: entity_id}\n    - {column: entity_desc}\n")
    disability = ("name: ddw_disability\nstyle: grid\n"
                  "description: Kinds of disability, the visible entities of table 15 of the census's code dictionary.\n"
                  "sql: |\n  SELECT e.Table_Id table_id, e.Entity_Id entity_id,\n"
                  "    CAST(e.Entity_Id AS VARCHAR(10)) || ' - ' || e.Entity_Desc entity_desc, t.Table_Desc table_desc\n"
                  "  FROM KARVO_EntityMaster e JOIN KARVO_EntityTableMaster t ON t.Table_Id = e.Table_Id\n"
                  "  WHERE e.Table_Id = 15 AND COALESCE(e.Visible_YN, 0) = 0\ncolumns:\n"
                  "  - {name: table_id, type: number, label: \"List Code\"}\n  - {name: entity_id, type: number, label: \"Code\"}\n"
                  "  - {name: entity_desc, type: string, label: \"Disability\"}\n  - {name: table_desc, type: string, label: \"List\"}\n"
                  "sort: \"entity_id A\"\ngrid: [table_id, entity_id, entity_desc, table_desc]\nbands:\n  detail:\n"
                  "    - {column: table_id}\n    - {column: entity_id}\n    - {column: entity_desc}\n"
                  "    - {column: table_desc}\n")
    return [("host", "ddw_caste", caste), ("viewmaker", "ddw_disability", disability)]


# The layouts' names for the selection values the enrolment events pass: the place passed first
# (a district, block or cluster code) is TDistCd at every level, the years before the report year
# Y1 to Y4.
NAMES = kit.names(renamed={"isblk": "TDistCd", "iscls": "TDistCd"},
                  only=("isdistcd", "isyear", *kit.FILTER_VALUES, "gicaste", *kit.YEARS_BACK))


def members():
    """{name in lower case: the writer of that layout, given its name and arguments}: every member
    the tables below lay out, a family's stem with a level and a management group's "_g"."""
    out = {}
    for f in FAMILIES:
        for lv, grp in members_of(f):
            out[(f["stem"] + "_" + lv + ("_g" if grp else "")).lower()] = \
                lambda name, args, f=f, lv=lv, grp=grp: layout(name, args, f, lv, grp)
    for upr in (False, True):
        for lv in ("dst", "blk"):
            for grp in (False, True):
                out[f"dw_awp_enr_compare{'upr' if upr else ''}_{lv}" + ("_g" if grp else "")] = \
                    lambda name, args, upr=upr, lv=lv, grp=grp: awp(name, args, upr, lv, grp)
    out["dw_rep_gerbg_dst"] = lambda name, args: gross_ratio(name, args, "population by place", False)
    out["dw_rep_gerbg2012_dst"] = lambda name, args: gross_ratio(name, args, "2012 census form", True)
    return out


LEAF_TABLE = "enr40"


def main():
    written = 0
    # The enrolment events' leaves (build/leaves/enr40.tsv) decide which members exist and the
    # arguments each declares, in the order passed; the drop-downs are named by the layouts
    # themselves.
    made, named = members(), leaves.by_layout(LEAF_TABLE)
    missing = sorted(set(made) - set(named))
    if missing:
        raise SystemExit(f"enrolment_items.py: no leaf of {LEAF_TABLE} names {', '.join(missing)}")
    outs = [made[key](key, leaves.arguments(of_name, NAMES))
            for key, of_name in named.items() if key in made]
    outs += dropdowns()
    for folder, name, text in outs:
        kit.write(folder, name, text)
        written += 1
    print(f"{written} layouts written")


if __name__ == "__main__":
    main()
