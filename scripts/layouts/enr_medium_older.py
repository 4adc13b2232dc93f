#!/usr/bin/env python3
# Writes the layouts of the enrolment by medium of instruction of the years before 2012-13 (code
# 29): dw_rep_enrbymed_state1 (the report window's state), _state (the older dispatcher's), _dst,
# _state_g, _dst_g and the host's _blk and _blk_g. The build runs it (scripts/layouts/generate.py)
# with the generated root as its argument; the names and the arguments each declares, in the order
# passed, are the enrolment dispatchers' leaves.
#
# A row is a medium (of a district, or of a block): classes 1 to 8 by sex from KARVO_EnrMedInstr,
# classes 9 to 12 from KARVO_EnrMedInstr912 (each a row per school, year and medium). The schools are the year's
# key-variable rows of status 0. A school without classes 9 to 12 has no row in the companion
# table; it keeps its classes 1 to 8 (the companion is joined by medium where it has the medium).
# A medium whose classes 1 to 8 add up to 0 is not shown (filter).
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tabular as kit  # noqa: E402
from tabular import BR, obj, q  # noqa: E402
import enr_common as ec  # noqa: E402
from enrolment_items import MEDIUM  # noqa: E402

STEM = "dw_rep_enrbymed"
TITLE = "E n r o l m e n t     b y     m e d i u m     o f     i n s t r u c t i o n "
SEXES = [("b", "B", "Boys"), ("g", "G", "Girls")]
FILTER = ("( c1bmed1 + c1gmed1 + c2gmed1 + c2bmed1 + c3bmed1 + c3gmed1 + c4bmed1 + c4gmed1 + c5bmed1 + c5gmed1 + "
          "c6bmed1 + c6gmed1 + c7bmed1 + c7gmed1 + c8bmed1 + c8gmed1 ) <> 0")
# The stage totals: name, heading under "Total", the classes they add.
STAGES = {"c_gb15": ("I - V", range(1, 6), "b"), "c_gg15": ("I - V", range(1, 6), "g"),
          "c_gb17": ("VI - VIII", range(6, 9), "b"), "c_gg17": ("VI - VIII", range(6, 9), "g")}
# What each member shows: the rows' places, the classes after the stage totals, the "I - VIII"
# column, the page's level line, the second summary line of both sexes, the group trailer.
MEMBERS = {
    "state1": dict(unit=None, upper=True, eight=False, level="( State Level )", version=True, both=True),
    "state": dict(unit=None, upper=True, eight=False, level="( State Level )", version=False, both=False),
    "dst": dict(unit="district", upper=False, eight=True, level="( District Level )", version=False, both=True),
    "blk": dict(unit="block", upper=False, eight=True, level="( Block Level )", version=False, both=True),
}
GROUP_MEMBERS = {
    "state": dict(unit=None, upper=True, eight=False, level="( State Level )", version=False, both=False),
    "dst": dict(unit="district", upper=True, eight=False, level="( District Level )", version=False, both=False),
    "blk": dict(unit="block", upper=True, eight=False, level="( Block Level )", version=False, both=False),
}


def count(n, x):
    """The result column of class n and sex x ("b", "g"): C1BMED1 ... C12GMED1."""
    return f"C{n}{x.upper()}MED1"


def classes(upper):
    return list(range(1, 9)) + (list(range(9, 13)) if upper else [])


def selection(lv, grp, m):
    sel = ["d.StatName statname"]
    group = ["d.StatName"]
    if m["unit"] == "district":
        sel += ["d.DistCd distcd", "d.DistName distname"]
        group += ["d.DistCd", "d.DistName"]
    if m["unit"] == "block":
        sel += ["d.DistName distname", "b.BlkCd blkcd", "b.BlkName blkname"]
        group += ["d.DistName", "b.BlkCd", "b.BlkName"]
    sel += ["x.Medium medium", f"{kit.CATEGORY_TEXT} schcat_desc"]
    if not grp:
        sel.append(f"{kit.MANAGEMENT_TEXT} schmgt_desc")
    for n in range(1, 13):
        src = "x" if n <= 8 else "y"
        for x, S, _ in SEXES:
            sel.append(f"COALESCE(SUM({src}.C{n}_{S}), 0) {count(n, x)}")
    group.append("x.Medium")
    # each table holds one row per school, year and medium
    frm = ["FROM KARVO_KeyVar k",
           "JOIN KARVO_EnrMedInstr x ON x.SchCd = k.SchCd AND x.Ac_Year = k.Ac_Year",
           "LEFT JOIN KARVO_EnrMedInstr912 y ON y.SchCd = k.SchCd AND y.Ac_Year = k.Ac_Year AND y.Medium = x.Medium",
           kit.join("dst", "SUBSTR(k.SchCd, 1, 4)")]
    if m["unit"] == "block":
        frm.append(kit.join("blk", "SUBSTR(k.SchCd, 1, 6)"))
    where = ["k.Ac_Year = :TYear", "COALESCE(k.SchStatus, 1) = 0"] + kit.selection_filters("k", ("TCat", "TMgt", "TRur"), grp)
    if m["unit"] == "block":
        where.append("SUBSTR(k.SchCd, 1, 4) = :TDistCd")
    return sel, frm, where, group


def layout(name, args, lv, grp):
    m = (GROUP_MEMBERS if grp else MEMBERS)[lv]
    sel, frm, where, group = selection(lv, grp, m)
    L = ec.head(name, args)
    L += ec.sql_lines(sel, frm, where, group)
    head = {None: "Medium of Instruction", "district": f"District Name &&{BR}Medium of Instruction",
            "block": f"Block Name &&{BR}Medium of Instruction"}[m["unit"]]
    labels = {"statname": "State", "distcd": "District Code", "distname": "District Name", "blkcd": "Block Code",
              "blkname": "Block Name", "medium": head.replace("&&", "&").replace(BR, " "), "schcat_desc": "Category",
              "schmgt_desc": "Management"}
    sexes = dict((a, c) for a, _, c in SEXES)
    L += ec.columns_of(sel, labels, lambda col: f"Class {kit.roman(int(col[1:-5]))} {sexes[col[-5].lower()]}",
                            numbers=("medium",))
    L.append("computed:")
    for c, (_, ns, x) in STAGES.items():
        L.append(f"  - {{name: {c}, expression: {q(' + '.join(count(n, x) for n in ns))}}}")
    if m["eight"]:
        L.append('  - {name: c_1to8b, expression: "c_gb15 + c_gb17"}')
        L.append('  - {name: c_1to8g, expression: "c_gg15 + c_gg17"}')
    L.append(f"filter: {q(FILTER)}")
    # the grid: the medium, classes I to VIII, the stage totals, then IX to XII or I - VIII
    lower = [count(n, x) for n in range(1, 9) for x, _, _ in SEXES]
    stages = list(STAGES)
    tail = ([count(n, x) for n in range(9, 13) for x, _, _ in SEXES] if m["upper"] else []) + \
           (["c_1to8b", "c_1to8g"] if m["eight"] else [])
    figures = lower + stages + tail
    L.append("grid: [" + ", ".join(["unit"] + figures) + "]")
    unit_col = {"district": "distname", "block": "blkname"}.get(m["unit"])
    if unit_col:
        trailer = {"district": "District Total", "block": "Block Total"}[m["unit"]]
        L += ["groups:", f"  - by: [{unit_col}]", "    header:", "  " + obj(column=unit_col, over="unit"),
              "    trailer:", "  " + obj(text=trailer, over="unit")]
        L += ["  " + o for o in sums(figures, "for group 1")]
    L.append("bands:")
    L.append("  header:")
    L.append(kit.table_no())
    L.append(obj(text=TITLE, name="title_t", align="center", row=1))
    L.append(obj(text=m["level"], name="level_t", align="center", row=2))
    r = 3
    if m["version"]:
        L.append(obj(text="( KARVO 2010 )", name="version_t", align="center", row=r))
        r += 1
    L.append(obj(text="State Name :", row=r))
    L.append(obj(column="statname", row=r))
    if m["unit"] == "block":
        L.append(obj(text=kit.caption("dst"), row=r))
        L.append(obj(column="distname", row=r))
    L.append(obj(text="Year:", name="ac_year_t", row=r))
    L.append(obj(expression=" TYear ", format="[general]", name="year_c", row=r))
    r += 1
    L += kit.category(r, "schcat_desc")
    L += kit.management(r, None if grp else "schmgt_desc", mark=grp)
    L.append(obj(text="Rural/Urban :", row=r))
    L.append(obj(expression=kit.AREA, name="rururb_c", format="[general]", row=r))
    r += 1
    L.append(obj(text=head, row=r, rows=4, over="unit"))
    L.append(obj(text="E n r o l m e n t", row=r, over=[figures[0], figures[-1]]))
    L.append(obj(text="C l a s s e s", row=r + 1, over=[lower[0], lower[-1]]))
    L.append(obj(text="Total", row=r + 1, over=[stages[0], stages[-1]]))
    if m["upper"]:
        L.append(obj(text="C l a s s e s", row=r + 1, over=[tail[0], tail[-1]]))
    if m["eight"]:
        L.append(obj(text="Total", row=r + 1, over=["c_1to8b", "c_1to8g"]))
    for n in classes(m["upper"]):
        L.append(obj(text=kit.roman(n), row=r + 2, over=[count(n, "b"), count(n, "g")]))
    L.append(obj(text="I - V", row=r + 2, over=["c_gb15", "c_gg15"]))
    L.append(obj(text="VI - VIII", row=r + 2, over=["c_gb17", "c_gg17"]))
    if m["eight"]:
        L.append(obj(text="I - VIII", row=r + 2, over=["c_1to8b", "c_1to8g"]))
    for c in figures:
        boys = c.endswith("BMED1") or c in ("c_gb15", "c_gb17", "c_1to8b")
        L.append(obj(text="Boys" if boys else "Girls", row=r + 3, over=c))
    if m["version"]:  # the report window's state has the banner over its header
        top = L.index("  header:") + 1
        L[top:] = kit.under_picture(L[top:])
    L.append("  detail:")
    L.append(obj(column="medium", name="unit"))
    for c in figures:
        L.append(obj(column=c, format="#,##0", align="right"))
    L.append("  summary:")
    L.append(obj(text="State Total" if m["unit"] == "district" else "Total", over="unit"))
    L += sums(figures, "")
    if m["both"]:
        # each class's boys and girls together, and the stages of both sexes
        L.append(obj(text="Boys + Girls", row=1, over="unit"))
        for n in classes(m["upper"]):
            L.append(obj(expression=f"Sum( {count(n, 'b')} ) + Sum( {count(n, 'g')} )", format="#,##0", align="center",
                         row=1, over=[count(n, "b"), count(n, "g")]))
        for lo, hi, ns in (("c_gb15", "c_gg15", range(1, 6)), ("c_gb17", "c_gg17", range(6, 9))):
            e = " + ".join(f"Sum( {count(n, x)} )" for x in ("b", "g") for n in ns)
            L.append(obj(expression=e, format="#,##0", align="center", row=1, over=[lo, hi]))
        if m["eight"]:
            e = " + ".join(f"Sum( {count(n, x)} )" for x in ("b", "g") for n in range(1, 9))
            L.append(obj(expression=e, format="#,##0", align="center", row=1, over=["c_1to8b", "c_1to8g"]))
    L += kit.footer()
    # the medium's name from the code table of the 2012-form media and the verification grid, which
    # names medium 0 (a row data entry assigned no medium) "Not assigned"
    L += ["codetables:", "  medium: {" + ", ".join(f"{k}: {v}" for k, v in MEDIUM.items()) + "}"]
    L.append("sort: " + q(((unit_col + " A, ") if unit_col else "") + "medium A"))
    return "\n".join(L) + "\n"


def sums(figures, scope):
    at = f" {scope}" if scope else ""
    return [obj(expression=f"Sum( {c}{at} )", format="#,##0", align="right", over=c) for c in figures]


def main():
    # the report window's and the older dispatcher's layouts are the viewmaker's; the blocks the host's
    for name, lv, grp, args in ec.leaves_of(STEM):
        kit.write("host" if lv == "blk" else "viewmaker", name, layout(name, args, lv, grp))


if __name__ == "__main__":
    main()
