#!/usr/bin/env python3
# Writes the summaries by class of the 2012 census form (codes 3 and 4):
#   dw_rep_enrsummary     a row per place, item group and social category with the sums of
#                         pre-primary and classes I-XII by sex: _state, _dst, _blk, _cls, _sch
#   dw_rep_enrsummaryele  the same of the state, showing pre-primary and classes I-VIII
#   dw_rep_enrsummarysec  the same of the state, showing classes V-XII
#   dw_rep_secsummary     a row per place with the sections of pre-primary and each class and
#                         of the stages 1-5, 6-8 and 9-12: _state, _dst, _blk, _cls, _sch
# and their management-group twins _g.
# Both read the school register (KARVO_Master) of the year's open schools and the item rows of
# KARVO_Enrolment09: group 0 the sections of each class (in its boys' columns), 1 the pupils of
# each social category, 2 the Muslim pupils (among those of group 1). An empty cell counts 0.
# Every member filters the place passed first on the school code (TDistCd holds the district or
# block code, which a school code begins with), the school list on the cluster, so a school
# without a cluster is counted in its block and shown under an empty cluster name.
#   enr_summary_class.py ROOT    writes ROOT/viewmaker/<name>.yaml
import os, sys
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tabular as kit
from tabular import obj
import enr_common as ec

CLASSES = [("CPP", "Pre-Primary")] + [(f"C{n}", f"Class {kit.roman(n)}") for n in range(1, 13)]
ITEM_GROUPS = [(0, "Sections"), (1, "Enrolment by Social Category"), (2, "Enrolment out of Total Enrolment")]
SECTION_STAGES = [("sect_1to5", "Tot 1-5", range(1, 6)), ("sect_6to8", "Tot 6-8", range(6, 9)),
                  ("sect_9to12", "Tot 9-12", range(9, 13))]

# Per level: the place columns [(SQL, name)] in the order the rows carry them, the SQL keys the
# rows are counted by (codes, so two places of one name stay apart), the joins, and the condition
# on the place passed first.
DISTRICT = [("d.DistName", "DistName"), ("SUBSTR(k.SchCd, 1, 4)", "DistCd")]
BLOCK = ("b.BlkName", "BlkName")
CLUSTER = ("c.CluName", "CluName")
SCHOOL = [("k.SchCd", "SchCd"), ("s.SchName", "SchName")]
BLOCK_JOIN = kit.join("blk", "SUBSTR(k.SchCd, 1, 6)")
CLUSTER_JOIN = kit.join("cls", "k.CluCd", outer=True)
LEVELS = {
    "state": dict(cols=[], keys=[], joins=[], where=None),
    "dst": dict(cols=DISTRICT, keys=[], joins=[], where=None),
    "blk": dict(cols=DISTRICT + [BLOCK], keys=["SUBSTR(k.SchCd, 1, 6)"], joins=[BLOCK_JOIN],
                where="SUBSTR(k.SchCd, 1, 4) = :TDistCd", enrolment="SUBSTR(e.SchCd, 1, 4) = :TDistCd"),
    "cls": dict(cols=DISTRICT + [BLOCK, CLUSTER], keys=["SUBSTR(k.SchCd, 1, 6)", "k.CluCd"],
                joins=[BLOCK_JOIN, CLUSTER_JOIN], where="SUBSTR(k.SchCd, 1, 6) = :TDistCd",
                enrolment="SUBSTR(e.SchCd, 1, 4) = SUBSTR(:TDistCd, 1, 4)"),
    "sch": dict(cols=DISTRICT + [BLOCK, CLUSTER] + SCHOOL, keys=["SUBSTR(k.SchCd, 1, 6)", "k.CluCd"],
                joins=[BLOCK_JOIN, CLUSTER_JOIN, kit.join("sch", "k.SchCd")], where="k.CluCd = :TDistCd"),
}


def selection(lv, args, groups, figures, columns=None):
    """The SQL of a member: the place columns of its level (`columns` reorders them), the
    captions, the item group and category where `groups` has more than one item group, and the
    sums of `figures`."""
    L = LEVELS[lv]
    cols = columns if columns is not None else L["cols"]
    keyed = len(groups) > 1
    sel = [("d.StatName", "StatName")] + cols + ec.captions(args)
    if keyed: sel += [("e.ItemIdGroup", "ItemIdGroup"), ("e.CasteId", "CasteId")]
    sums = [(f"SUM(COALESCE(e.{c}, 0))", c) for c in figures]
    frm = ["FROM KARVO_Master k",
           "JOIN KARVO_Enrolment09 e ON e.SchCd = k.SchCd AND e.Ac_Year = k.Ac_Year",
           "  AND e.ItemIdGroup " + (f"IN ({', '.join(str(g) for g, _ in groups)})" if keyed else f"= {groups[0][0]}"),
           kit.join("dst", "SUBSTR(k.SchCd, 1, 4)")] + L["joins"]
    where = ["k.Ac_Year = :TYear", "COALESCE(k.SchStatus, 1) = 0"] + ec.selection(args)
    if L["where"]: where.append(L["where"])
    # The same place on the enrolment rows (the join's school): their place index then finds the
    # district's rows, where the year's index alone reads every school of the state.
    if L.get("enrolment"): where.append(L["enrolment"])
    group = [e for e, _ in sel if not e.startswith("(SELECT")] + L["keys"]
    sql = ["SELECT " + ",\n    ".join(f"{e} {n}" for e, n in sel + sums)] + frm
    sql += ["WHERE " + "\n  AND ".join(where), "GROUP BY " + ", ".join(group)]
    columns = [(n, "number" if n in ("ItemIdGroup", "CasteId") else "string", LABELS[n]) for _, n in sel]
    columns += [(c, "number", count_label(c)) for c in figures]
    return sql, columns


# what a save heads the place, caption and key columns with
LABELS = {"StatName": "State", "DistName": "District", "DistCd": "District Code", "BlkName": "Block",
          "CluName": "Cluster", "SchCd": "School Code", "SchName": "School", "SchCat_Desc": "Category",
          "SchMgt_Desc": "Management", "ItemIdGroup": "Item Group", "CasteId": "Social Category"}


def count_label(c):
    cls, sex = c.rsplit("_", 1)
    return dict(CLASSES)[cls] + (" Boys" if sex == "B" else " Girls")


def page(title, args, lv):
    """The header's free lines: the banner, t_tableno, the title, the state and the places the page
    is of, the year, the captions. Returns (objects, next row)."""
    places = {"cls": [kit.place("blk")], "sch": [kit.place("blk"), kit.place("cls")]}.get(lv, [])
    h, row = ec.header(title, args, "StatName", places=places)
    return kit.under_picture(h), row + 1


# ---------------------------------------------------------------- code 3
ENR_TITLE = "E n r o l m e n t       S u m m a r y"
ENR_COUNTS = [f"{c}_{s}" for c, _ in CLASSES for s in "BG"]
# the classes a member shows (it selects all 26 sums): by the stem
SHOWN = {"dw_rep_enrsummary": CLASSES, "dw_rep_enrsummaryele": CLASSES[:9], "dw_rep_enrsummarysec": CLASSES[5:]}
# the groups over the item group: (by, header objects)
ENR_GROUPS = {
    "state": [],
    "dst": [("DistCd", [obj(text="District"), obj(column="DistCd"), obj(column="DistName")])],
    "blk": [("DistCd", [obj(text=kit.caption("dst")), obj(column="DistName")]),
            ("BlkName", [obj(text=kit.caption("blk")), obj(column="BlkName")])],
    "cls": [("CluName", [obj(text=kit.caption("cls")), obj(column="CluName")])],
    "sch": [("SchCd", [obj(text=kit.caption("sch")), obj(column="SchCd"), obj(column="SchName")])],
}


def enr_summary(stem, name, lv, args):
    # the cluster list has no sections: its item groups are 1 and 2 only
    groups = ITEM_GROUPS[1:] if lv == "cls" else ITEM_GROUPS
    sql, columns = selection(lv, args, groups, ENR_COUNTS)
    shown = [f"{c}_{s}" for c, _ in SHOWN[stem] for s in "BG"]
    h, row = page(ENR_TITLE, args, lv)
    h.append(obj(text="Social Category", row=row, rows=2, over="item"))
    for c, text in SHOWN[stem]:
        h.append(obj(text=text, row=row, over=[f"{c}_b".lower(), f"{c}_g".lower()]))
    h += [obj(text="Boys" if c.endswith("B") else "Girls", row=row + 1, over=c.lower()) for c in shown]
    # the sections' line has no category (CasteId 0): its cell stays empty
    hidden = None if lv == "cls" else "If( CasteId = 0, 0, 1 )"
    detail = [obj(column="CasteId", name="item", visible=hidden)]
    detail += [obj(column=c.lower(), format="#,##0", align="right") for c in shown]
    level = len(ENR_GROUPS[lv]) + 1
    item = ([obj(column="ItemIdGroup")],
            [obj(text="Total", over="item")]
            + [obj(expression=f"Sum({c} for group {level})", format="#,##0", align="right", over=c.lower()) for c in shown])
    grouped = [([by], head, []) for by, head in ENR_GROUPS[lv]] + [(["ItemIdGroup"],) + item]
    codetables = {"ItemIdGroup": groups,
                  "CasteId": "{layout: ddw_caste, data: entity_id, display: entity_desc}"}
    sort = ", ".join([f"{by} A" for by, _ in ENR_GROUPS[lv]] + ["ItemIdGroup A", "CasteId A"])
    return ec.file_text(name, args, sql, columns, [], ["item"] + [c.lower() for c in shown],
                        {"header": h, "detail": detail}, sort, grouped, codetables=codetables)


# ---------------------------------------------------------------- code 4
SEC_TITLE = "T o t a l       N u m b e r     o f    S e c t i o n s"
SEC_COUNTS = [f"{c}_B" for c, _ in CLASSES]
# Per level: the place columns in the rows' order (the district's name first), the row's place
# [(heading, column)], the groups [(by, header objects, trailer text)], the sort and the last
# line over every row (None: none).
SEC_LEVELS = {
    "state": dict(cols=[], unit=[("State", "StatName")], groups=[], sort="StatName A", total=None),
    "dst": dict(cols=[DISTRICT[0], DISTRICT[1]], unit=[("District", "DistName")], groups=[], sort="DistName A",
                total="All districts total"),
    "blk": dict(cols=[DISTRICT[0], BLOCK, DISTRICT[1]], unit=[("Block", "BlkName")],
                groups=[("DistName", [obj(text=kit.caption("dst")), obj(column="DistName")], "All blocks total")],
                sort="DistName A, BlkName A", total=None),
    "cls": dict(cols=[DISTRICT[0], BLOCK, CLUSTER, DISTRICT[1]], unit=[("Cluster", "CluName")],
                groups=[("BlkName", [obj(text=kit.caption("blk")), obj(column="BlkName")], "Block total")],
                sort="DistName A, BlkName A, CluName A", total=None),
    "sch": dict(cols=[DISTRICT[0], BLOCK, CLUSTER] + SCHOOL + [DISTRICT[1]],
                unit=[("School Code", "SchCd"), ("School", "SchName")],
                groups=[("BlkName", [obj(text=kit.caption("blk")), obj(column="BlkName")], "Block total"),
                        ("CluName", [obj(text=kit.caption("cls")), obj(column="CluName")], "Cluster total")],
                sort="DistName A, BlkName A, CluName A, SchCd A", total=None),
}


def sec_summary(name, lv, args):
    S = SEC_LEVELS[lv]
    sql, columns = selection(lv, args, ITEM_GROUPS[:1], SEC_COUNTS, columns=S["cols"])
    computed = [(n, " + ".join(f"C{k}_B" for k in ks), "#,##0") for n, _, ks in SECTION_STAGES]
    cells = [c.lower() for c in SEC_COUNTS] + [n for n, _, _ in SECTION_STAGES]
    units = [f"unit_{col.lower()}" for _, col in S["unit"]]
    h, row = page(SEC_TITLE, args, lv)
    h += [obj(text=text, row=row, rows=2, over=u) for (text, _), u in zip(S["unit"], units)]
    h.append(obj(text="Classwise number of sections - >", row=row, over=[cells[0], cells[-1]]))
    h += [obj(text=text, row=row + 1, over=f"{c}_b".lower()) for c, text in CLASSES]
    h += [obj(text=text, row=row + 1, over=n) for n, text, _ in SECTION_STAGES]
    detail = [obj(column=col, name=u) for (_, col), u in zip(S["unit"], units)]
    detail += [obj(column=c, format="#,##0", align="right") for c in cells]

    def sums(text, of):
        return [obj(text=text, over=units[0])] + [
            obj(expression=f"Sum({c}{of})", format="#,##0", align="right", over=c) for c in cells]
    grouped = [([by], head, sums(trailer, f" for group {i + 1}")) for i, (by, head, trailer) in enumerate(S["groups"])]
    bands = {"header": h, "detail": detail}
    if S["total"]:
        bands["summary"] = sums(S["total"], "")
    return ec.file_text(name, args, sql, columns, computed, units + cells, bands, S["sort"], grouped)


def all_layouts():
    renamed = {"isdistcd": "TDistCd", "isblk": "TDistCd", "iscls": "TDistCd"}
    out = []
    for stem in SHOWN:
        out += [(n, enr_summary(stem, n, lv, args)) for n, lv, args in ec.members(stem, list(LEVELS), renamed)]
    out += [(n, sec_summary(n, lv, args)) for n, lv, args in ec.members("dw_rep_secsummary", list(LEVELS), renamed)]
    return out


if __name__ == "__main__":
    for n, text in all_layouts():
        kit.write("viewmaker", n, text)
