#!/usr/bin/env python3
# Writes the enrolment summaries by stage of the 2012 census form, from 2012-13:
#   dw_rep_enrsummarybystage  every open school (code 1): _state, _dst, _blk, _cls, _sch
#   dw_rep_enr1tchsch2012     the schools with one teacher (code 6): _dst, _blk
# and their management-group twins _g.
# A row per place, item group and social category of KARVO_Enrolment09 (item group 1 the four
# categories, which make the enrolment; 2 the Muslim pupils, counted inside it), each category
# labelled through ddw_caste; the stage totals of classes 1-5, 6-8, 1-8, 9-10 and 11-12 by sex
# are computed per row, each item group closes with its sums, and the district (block) heading
# says how many schools it has. There is no total over the places: the pupils of item group 2
# are among those of group 1.
#   enr_summary_stage.py ROOT    writes ROOT/viewmaker/<name>.yaml
import os, sys
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tabular as kit
from tabular import obj, q
import enr_common as ec

# Per family: its title, the schools it counts (a join and its condition) and, per level, what its
# members show beyond the level's rows (the district's heading, the school count).
FAMILIES = [
    dict(stem="dw_rep_enrsummarybystage", title="E n r o l m e n t       S u m m a r y    -     b y     S t a g e",
         joins=[], district=(None, "DistName"), counts={"dst", "blk"}),
    dict(stem="dw_rep_enr1tchsch2012", title="E n r o l m e n t     i n     S i n g l e     T e a c h e r     S c h o o l s",
         joins=[f"JOIN KARVO_R_AnaRepByMCR a ON a.SchCd = k.SchCd AND a.Ac_Year = k.Ac_Year AND {ec.ONE_TEACHER}"],
         district=("District", "DistCd", "DistName"), counts={"blk"}),
]
ITEM_GROUPS = [(1, "Enrolment by Social Category"), (2, "Enrolment out of Total Enrolment")]
STAGES = [("1to5", "Class 1 to 5", 1, 5), ("6to8", "Class 6 to 8", 6, 8), ("1to8", "Class 1 to 8", 1, 8),
          ("9to10", "Class 9 to 10", 9, 10), ("11to12", "Class 11 to 12", 11, 12)]
COUNTS = ["CPP_B", "CPP_G"] + [f"C{n}_{s}" for n in range(1, 13) for s in "BG"]
# Per member: the place columns (SQL, name), the place the schools are counted by (its key and
# the group heading's words, None where the member shows no count), the groups above the item
# group [(key column, caption, shown columns ...)], the places the page is of [(caption, level,
# the SQL of its code, result column)], the joins and the condition on the place passed first (TDistCd holds the district, block or cluster code; the codes are of fixed length, so the
# schools whose code begins with it are those whose first characters equal it).
LEVELS = {
    "state": dict(cols=[], key="d.StatName", count=None, groups=[]),
    "dst": dict(cols=[("SUBSTR(e.SchCd, 1, 4)", "DistCd"), ("d.DistName", "DistName")], key="SUBSTR(e.SchCd, 1, 4)",
                count="Total Schools in this district:", groups=[("DistCd", None, "DistName")]),
    "blk": dict(cols=[("SUBSTR(e.SchCd, 1, 4)", "DistCd"), ("d.DistName", "DistName"),
                      ("SUBSTR(e.SchCd, 1, 6)", "BlkCd"), ("b.BlkName", "BlkName")],
                key="SUBSTR(e.SchCd, 1, 6)", count="Total Schools in this block:",
                groups=[kit.grouping("dst"), kit.grouping("blk")],
                joins=[kit.join("blk", "SUBSTR(e.SchCd, 1, 6)")], where="SUBSTR(e.SchCd, 1, 4) = :TDistCd"),
    "cls": dict(cols=[("d.DistName", "DistName"), ("k.CluCd", "CluCd"), ("c.CluName", "CluName")], key="k.CluCd",
                count=None, groups=[kit.grouping("cls")], page=[(kit.caption("blk"), "block", ":TDistCd", "PlaceName")],
                joins=[kit.join("cls", "k.CluCd", outer=True)], where="SUBSTR(e.SchCd, 1, 6) = :TDistCd"),
    "sch": dict(cols=[("d.DistName", "DistName"), ("e.SchCd", "SchCd"), ("s.SchName", "SchName")], key="e.SchCd",
                count=None, groups=[("SchCd", kit.caption("sch"), "SchCd", "SchName")],
                page=[(kit.caption("blk"), "block", "SUBSTR(:TDistCd, 1, 6)", "BlkName"), (kit.caption("cls"), "cluster", ":TDistCd", "PlaceName")],
                joins=[kit.join("sch", "k.SchCd")], where="k.CluCd = :TDistCd"),
}
FIGURES = [f"{p}_{st}" for st, _, _, _ in STAGES for p in ("enrb", "enrg", "enr")]


def computed():
    out = []
    for st, _, a, b in STAGES:
        if st == "1to8":
            out += [("enrb_1to8", "enrb_1to5 + enrb_6to8"), ("enrg_1to8", "enrg_1to5 + enrg_6to8"),
                    ("enr_1to8", "enrb_1to8 + enrg_1to8")]
            continue
        for x, S in (("b", "B"), ("g", "G")):
            out.append((f"enr{x}_{st}", " + ".join(f"c{n}_{x}" for n in range(a, b + 1))))
        out.append((f"enr_{st}", f"enrb_{st} + enrg_{st}"))
    return out


def layout(f, name, lv, grp, args):
    L = dict(LEVELS[lv])
    if lv == "dst":
        L["groups"] = [("DistCd",) + f["district"]]  # (caption or None, the columns shown)
    if lv not in f["counts"]: L["count"] = None
    where = ["e.Ac_Year = :TYear", "e.ItemIdGroup IN (1, 2)", "COALESCE(k.SchStatus, 1) = 0"]
    where += kit.selection_filters("k", [a for a, _ in args], grp)
    if L.get("where"): where.append(L["where"])
    frm = ["FROM KARVO_Enrolment09 e", "JOIN KARVO_Master k ON k.SchCd = e.SchCd AND k.Ac_Year = e.Ac_Year",
           kit.join("dst", "SUBSTR(e.SchCd, 1, 4)")] + f["joins"] + L.get("joins", [])
    # the schools of each place among those selected (every row of the place shows the same count)
    schools = ("(SELECT " + L["key"] + " PlaceCd, COUNT(DISTINCT e.SchCd) TotSch " + " ".join(frm)
               + " WHERE " + " AND ".join(where) + " GROUP BY " + L["key"] + ") t")
    caps = [(kit.CATEGORY_TEXT, "SchCat_Desc")] + ([] if grp else [(kit.MANAGEMENT_TEXT, "SchMgt_Desc")])
    sel = [("d.StatName", "StatName")] + L["cols"] + caps
    sel += [(kit.place_name(level, code), column) for _, level, code, column in L.get("page", [])]
    sel += [("e.ItemIdGroup", "ItemIdGroup"), ("e.CasteId", "CasteId"), ("t.TotSch", "TotSch")]
    sel += [(f"SUM(COALESCE(e.{c}, 0))", c) for c in COUNTS]
    group = ["d.StatName"] + [e for e, _ in L["cols"]] + ["e.ItemIdGroup", "e.CasteId", "t.TotSch"]
    out = ec.head(name, args)
    out += ec.sql_lines([f"{e} {n}" for e, n in sel], frm + [f"JOIN {schools} ON t.PlaceCd = {L['key']}"], where, group)
    labels = {"StatName": "State", "DistCd": "District Code", "DistName": "District", "BlkCd": "Block Code",
              "BlkName": "Block", "CluCd": "Cluster Code", "CluName": "Cluster", "SchCd": "School Code",
              "SchName": "School", "PlaceName": "Place", "SchCat_Desc": "Category", "SchMgt_Desc": "Management",
              "ItemIdGroup": "Item Group", "CasteId": "Social Category", "TotSch": "Schools"}
    # the class counts, which the page shows only in its stage totals
    labels.update({c: ("Pre-primary" if c.startswith("CPP") else f"Class {c[1:].split('_')[0]}")
                   + (" Boys" if c.endswith("_B") else " Girls") for c in COUNTS})
    out.append("columns:")
    for _, c in sel:
        typ = "number" if c in COUNTS or c in ("ItemIdGroup", "CasteId", "TotSch") else "string"
        out.append(f"  - {{name: {c}, type: {typ}" + (f", label: {q(labels[c])}" if c in labels else "") + "}")
    out.append("computed:")
    out += [f"  - {{name: {c}, expression: {q(e)}, format: \"#,##0\"}}" for c, e in computed()]
    out.append("codetables:")
    out.append("  ItemIdGroup:\n    values:")
    out += [f"      - [{v}, {q(t)}]" for v, t in ITEM_GROUPS]
    out.append("  CasteId: {layout: ddw_caste, data: entity_id, display: entity_desc}")
    out.append("sort: " + q(", ".join([f"{g[0]} A" for g in L["groups"]] + ["ItemIdGroup A", "CasteId A"])))
    out.append("groups:")
    for i, (key, caption, *shown) in enumerate(L["groups"]):
        head = ([obj(text=caption)] if caption else []) + [obj(column=c) for c in shown]
        if L["count"] and i == len(L["groups"]) - 1:
            head += [obj(text=L["count"]), obj(column="TotSch", format="#,##0")]
        out += [f"  - by: [{key}]", "    header:"] + ["  " + o for o in head]
    level = len(L["groups"]) + 1
    out += ["  - by: [ItemIdGroup]", "    header:", "  " + obj(column="ItemIdGroup"), "    trailer:",
            "  " + obj(text="Total", over="item")]
    out += ["  " + obj(expression=f"Sum({c} for group {level})", format="#,##0", align="right", over=c) for c in FIGURES]
    out.append("grid: [" + ", ".join(["item"] + FIGURES) + "]")
    out.append("bands:")
    out.append("  header:")
    out.append(kit.header_picture())
    out.append(kit.table_no(1))
    out.append(obj(text=f["title"], name="title_t", align="center", row=2))
    out += kit.state(3, "StatName")
    for caption, _, _, column in L.get("page", []):
        # the block (and cluster) the page is of, by its name
        out += [obj(text=caption, row=3), obj(column=column, row=3)]
    out += kit.year(3, format="[general]")
    out += kit.category(4, "SchCat_Desc")
    out += kit.management(4, None if grp else "SchMgt_Desc", mark=grp)
    out += kit.area(4, "[general]")
    r = 5
    out.append(obj(text="Social Category", row=r, rows=2, over="item"))
    for st, text, _, _ in STAGES:
        out.append(obj(text=text, row=r, over=[f"enrb_{st}", f"enr_{st}"]))
        out += [obj(text=t, row=r + 1, over=f"{p}_{st}") for p, t in (("enrb", "Boys"), ("enrg", "Girls"), ("enr", "Total"))]
    out.append("  detail:")
    out.append(obj(column="CasteId", name="item"))
    out += [obj(column=c, format="#,##0", align="right") for c in FIGURES]
    out += kit.footer()
    return "\n".join(out) + "\n"


def main():
    renamed = {"isdistcd": "TDistCd", "isblk": "TDistCd", "iscls": "TDistCd"}
    for f in FAMILIES:
        for name, lv, grp, args in ec.leaves_of(f["stem"], renamed):
            kit.write("viewmaker", name.lower(), layout(f, name.lower(), lv.lower(), grp, args))


if __name__ == "__main__":
    main()
