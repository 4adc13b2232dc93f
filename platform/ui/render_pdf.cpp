#include "platform/ui/render_pdf.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPaintEngine>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/layout/safefile.h"
#include "platform/ui/render_core.h"

namespace tavo::ui::detail {

namespace {

// Numbers as PDF writes them: fixed point, trailing zeros dropped.
void putNumber(std::string& out, double v, int decimals = 2) {
    char buf[48];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    if (ec != std::errc()) {
        out += '0';
        return;
    }
    char* e = end;
    if (decimals > 0) {
        while (e > buf && e[-1] == '0') --e;
        if (e > buf && e[-1] == '.') --e;
    }
    if (e - buf == 2 && buf[0] == '-' && buf[1] == '0') {
        out += '0';
        return;
    }
    out.append(buf, static_cast<size_t>(e - buf));
}

void putHex4(std::string& out, unsigned v) {
    static const char* digits = "0123456789ABCDEF";
    out += digits[(v >> 12) & 15];
    out += digits[(v >> 8) & 15];
    out += digits[(v >> 4) & 15];
    out += digits[v & 15];
}

// UTF-16 code units of a text as hex, for ToUnicode maps and ActualText strings.
void putUtf16Hex(std::string& out, const QString& s) {
    for (const QChar ch : s) putHex4(out, ch.unicode());
}

bool rightToLeft(QChar c) {
    const QChar::Direction d = c.direction();
    return d == QChar::DirR || d == QChar::DirAL || d == QChar::DirRLE || d == QChar::DirRLO || d == QChar::DirRLI;
}

// A text in the order its characters stand on its line, left to right: the levels of the
// Unicode bidirectional algorithm (rules W1-W7, N1-N2, I1-I2 and L1-L2; the explicit embeddings
// count as neutrals, our texts do not carry them), on a line whose direction is its first strong
// letter's, as Qt lays it out. Readers of a PDF's text take a span's ActualText as they take the
// texts of glyphs mapped one by one: in the order the glyphs stand, turning right-to-left runs
// into reading order themselves. So a right-to-left text goes in the order it is seen (a name in
// Urdu backwards), and pdftotext gives it as it was written, in both its orders.
QString seenOrder(const QString& text) {
    if (std::none_of(text.begin(), text.end(), rightToLeft)) return text;
    const QList<uint> cps = text.toUcs4();
    const qsizetype n = cps.size();
    const int base = text.isRightToLeft() ? 1 : 0;
    const QChar::Direction sos = base ? QChar::DirR : QChar::DirL;
    std::vector<QChar::Direction> t(static_cast<size_t>(n));
    for (qsizetype i = 0; i < n; ++i) t[static_cast<size_t>(i)] = QChar::direction(static_cast<char32_t>(cps[i]));
    auto at = [&](qsizetype i) -> QChar::Direction& { return t[static_cast<size_t>(i)]; };
    auto strong = [](QChar::Direction d) { return d == QChar::DirL || d == QChar::DirR || d == QChar::DirAL; };
    QChar::Direction last = sos;  // W1, W2
    for (qsizetype i = 0; i < n; ++i) {
        if (at(i) == QChar::DirNSM) at(i) = i == 0 ? sos : at(i - 1);
        if (strong(at(i))) last = at(i);
        else if (at(i) == QChar::DirEN && last == QChar::DirAL) at(i) = QChar::DirAN;
    }
    for (auto& d : t)  // W3
        if (d == QChar::DirAL) d = QChar::DirR;
    for (qsizetype i = 1; i + 1 < n; ++i) {  // W4
        const QChar::Direction a = at(i - 1), b = at(i + 1);
        if (a == b && (a == QChar::DirEN || a == QChar::DirAN) &&
            (at(i) == QChar::DirCS || (at(i) == QChar::DirES && a == QChar::DirEN)))
            at(i) = a;
    }
    for (qsizetype i = 0; i < n; ++i) {  // W5
        if (at(i) != QChar::DirET) continue;
        qsizetype j = i;
        while (j < n && at(j) == QChar::DirET) ++j;
        if ((i > 0 && at(i - 1) == QChar::DirEN) || (j < n && at(j) == QChar::DirEN))
            for (qsizetype k = i; k < j; ++k) at(k) = QChar::DirEN;
        i = j - 1;
    }
    for (auto& d : t)  // W6
        if (d == QChar::DirES || d == QChar::DirET || d == QChar::DirCS) d = QChar::DirON;
    last = sos;  // W7
    for (auto& d : t) {
        if (d == QChar::DirL || d == QChar::DirR) last = d;
        else if (d == QChar::DirEN && last == QChar::DirL) d = QChar::DirL;
    }
    // N1, N2: a run of neutrals between letters of one direction (numbers count as right to
    // left) takes theirs, else the line's.
    auto side = [](QChar::Direction d) {
        return d == QChar::DirL ? 0 : (d == QChar::DirR || d == QChar::DirEN || d == QChar::DirAN) ? 1 : -1;
    };
    for (qsizetype i = 0; i < n; ++i) {
        if (side(at(i)) >= 0) continue;
        qsizetype j = i;
        while (j < n && side(at(j)) < 0) ++j;
        const int before = i > 0 ? side(at(i - 1)) : base, after = j < n ? side(at(j)) : base;
        const QChar::Direction d = before == after ? (before ? QChar::DirR : QChar::DirL) : (base ? QChar::DirR : QChar::DirL);
        for (qsizetype k = i; k < j; ++k) at(k) = d;
        i = j - 1;
    }
    std::vector<int> level(static_cast<size_t>(n), base);  // I1, I2
    for (qsizetype i = 0; i < n; ++i) {
        const QChar::Direction d = at(i);
        int& l = level[static_cast<size_t>(i)];
        if (base == 0) l += d == QChar::DirR ? 1 : (d == QChar::DirEN || d == QChar::DirAN) ? 2 : 0;
        else l += d == QChar::DirR ? 0 : 1;
    }
    for (qsizetype i = n - 1; i >= 0; --i) {  // L1: the spaces ending the line
        const QChar::Direction d = QChar::direction(static_cast<char32_t>(cps[i]));
        if (d != QChar::DirWS && d != QChar::DirS && d != QChar::DirBN) break;
        level[static_cast<size_t>(i)] = base;
    }
    QList<uint> seen = cps;  // L2
    const int top = *std::max_element(level.begin(), level.end());
    std::vector<int> lv = level;
    for (int l = top; l >= 1; --l)
        for (qsizetype i = 0; i < n; ++i) {
            if (lv[static_cast<size_t>(i)] < l) continue;
            qsizetype j = i;
            while (j < n && lv[static_cast<size_t>(j)] >= l) ++j;
            std::reverse(seen.begin() + i, seen.begin() + j);
            std::reverse(lv.begin() + i, lv.begin() + j);
            i = j;
        }
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(seen.constData()), seen.size());
}

std::string deflate(const std::string& data, int level) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                  static_cast<uLong>(data.size()), level) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

// Deflates page after page through one stream and one buffer: the same bytes as deflate(),
// without making and clearing zlib's tables (some 260 KB) and a buffer for every page.
class Deflater {
public:
    Deflater() { ok_ = ::deflateInit(&z_, Z_BEST_SPEED) == Z_OK; }
    ~Deflater() {
        if (ok_) deflateEnd(&z_);
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;
    // The data deflated, or empty when zlib fails.
    std::string pack(const std::string& data) {
        if (!ok_ || deflateReset(&z_) != Z_OK) return {};
        buf_.resize(deflateBound(&z_, static_cast<uLong>(data.size())));
        z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        z_.avail_in = static_cast<uInt>(data.size());
        z_.next_out = buf_.data();
        z_.avail_out = static_cast<uInt>(buf_.size());
        if (::deflate(&z_, Z_FINISH) != Z_STREAM_END) return {};
        return std::string(reinterpret_cast<const char*>(buf_.data()), buf_.size() - z_.avail_out);
    }

private:
    z_stream z_{};
    bool ok_ = false;
    std::vector<Bytef> buf_;
};

// Big-endian reads and writes of font tables.
unsigned u16(const QByteArray& t, qsizetype at) {
    if (at < 0 || at + 2 > t.size()) return 0;
    return static_cast<unsigned>(static_cast<uchar>(t[at]) << 8 | static_cast<uchar>(t[at + 1]));
}
int s16(const QByteArray& t, qsizetype at) { return static_cast<int16_t>(u16(t, at)); }
uint32_t u32(const QByteArray& t, qsizetype at) {
    return static_cast<uint32_t>(u16(t, at)) << 16 | u16(t, at + 2);
}
void put16(QByteArray& t, qsizetype at, unsigned v) {
    t[at] = static_cast<char>((v >> 8) & 255);
    t[at + 1] = static_cast<char>(v & 255);
}
void put32(QByteArray& t, qsizetype at, uint32_t v) {
    put16(t, at, v >> 16);
    put16(t, at + 2, v & 0xFFFF);
}
uint32_t tableChecksum(const QByteArray& t) {
    uint32_t sum = 0;
    for (qsizetype i = 0; i < t.size(); i += 4) {
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k) v = v << 8 | (i + k < t.size() ? static_cast<uchar>(t[i + k]) : 0u);
        sum += v;
    }
    return sum;
}

// The outlines of glyph g (an empty array for a glyph without contours).
QByteArray glyphData(const QByteArray& glyf, const QByteArray& loca, bool longLoca, unsigned g) {
    const qsizetype a = longLoca ? u32(loca, g * 4) : 2 * u16(loca, g * 2);
    const qsizetype b = longLoca ? u32(loca, (g + 1) * 4) : 2 * u16(loca, (g + 1) * 2);
    if (b <= a || b > glyf.size()) return {};
    return glyf.mid(a, b - a);
}

// A TrueType font holding only the given glyphs' outlines; glyph numbers are kept, so the
// document's glyph codes stay valid (the other glyphs are empty). Without the hinting programs,
// as Qt's engine embeds fonts, so viewers draw the glyphs alike. Empty when the font has no
// TrueType outlines.
QByteArray subsetTrueType(const QRawFont& font, std::set<unsigned> glyphs) {
    QByteArray head = font.fontTable("head"), maxp = font.fontTable("maxp"), loca = font.fontTable("loca"),
               glyf = font.fontTable("glyf"), hhea = font.fontTable("hhea"), hmtx = font.fontTable("hmtx");
    if (head.size() < 54 || maxp.size() < 6 || loca.isEmpty() || glyf.isEmpty() || hhea.size() < 36 || hmtx.isEmpty())
        return {};
    const bool longLoca = s16(head, 50) == 1;
    const unsigned count = u16(maxp, 4);
    glyphs.insert(0);
    // Composite glyphs draw other glyphs: take those too.
    std::vector<unsigned> todo(glyphs.begin(), glyphs.end());
    while (!todo.empty()) {
        const unsigned g = todo.back();
        todo.pop_back();
        if (g >= count) continue;
        const QByteArray d = glyphData(glyf, loca, longLoca, g);
        if (d.size() < 10 || s16(d, 0) >= 0) continue;
        qsizetype at = 10;
        for (;;) {
            const unsigned flags = u16(d, at), part = u16(d, at + 2);
            if (glyphs.insert(part).second) todo.push_back(part);
            at += 4 + ((flags & 1) ? 4 : 2);
            if (flags & 8) at += 2;
            else if (flags & 0x40) at += 4;
            else if (flags & 0x80) at += 8;
            if (!(flags & 0x20) || at >= d.size()) break;
        }
    }
    QByteArray newGlyf, newLoca(static_cast<qsizetype>(count + 1) * 4, '\0');
    for (unsigned g = 0; g < count; ++g) {
        put32(newLoca, g * 4, static_cast<uint32_t>(newGlyf.size()));
        if (!glyphs.count(g)) continue;
        newGlyf += glyphData(glyf, loca, longLoca, g);
        while (newGlyf.size() % 4) newGlyf += '\0';
    }
    put32(newLoca, static_cast<qsizetype>(count) * 4, static_cast<uint32_t>(newGlyf.size()));
    put16(head, 50, 1);
    put32(head, 8, 0);
    std::map<std::string, QByteArray> tables = {{"glyf", newGlyf}, {"head", head}, {"hhea", hhea},
                                                {"hmtx", hmtx}, {"loca", newLoca}, {"maxp", maxp}};
    const unsigned n = static_cast<unsigned>(tables.size());
    unsigned pow2 = 1, log2 = 0;
    while (pow2 * 2 <= n) pow2 *= 2, ++log2;
    QByteArray out(12 + 16 * static_cast<qsizetype>(n), '\0');
    put32(out, 0, 0x00010000);
    put16(out, 4, n);
    put16(out, 6, pow2 * 16);
    put16(out, 8, log2);
    put16(out, 10, n * 16 - pow2 * 16);
    qsizetype entry = 12, headAt = 0;
    for (auto& [tag, data] : tables) {  // std::map: sorted by tag, as the directory must be
        for (int k = 0; k < 4; ++k) out[entry + k] = tag[static_cast<size_t>(k)];
        put32(out, entry + 4, tableChecksum(data));
        put32(out, entry + 8, static_cast<uint32_t>(out.size()));
        put32(out, entry + 12, static_cast<uint32_t>(data.size()));
        if (tag == "head") headAt = out.size();
        out += data;
        while (out.size() % 4) out += '\0';
        entry += 16;
    }
    put32(out, headAt + 8, 0xB1B0AFBAu - tableChecksum(out));
    return out;
}

// The PostScript name of a font, from its name table, else its family and style.
std::string postScriptName(const QRawFont& f) {
    const QByteArray name = f.fontTable("name");
    QString found;
    const unsigned count = u16(name, 2), strings = u16(name, 4);
    for (unsigned i = 0; i < count && found.isEmpty(); ++i) {
        const qsizetype rec = 6 + 12 * static_cast<qsizetype>(i);
        if (u16(name, rec + 6) != 6) continue;
        const unsigned platform = u16(name, rec), len = u16(name, rec + 8), off = u16(name, rec + 10);
        const qsizetype at = strings + off;
        if (at + len > name.size()) continue;
        if (platform == 3 || platform == 0)
            for (unsigned k = 0; k + 1 < len; k += 2) found += QChar(static_cast<char16_t>(u16(name, at + k)));
        else if (platform == 1)
            found = QString::fromLatin1(name.constData() + at, len);
    }
    if (found.isEmpty()) found = f.familyName() + "-" + f.styleName();
    std::string out;
    for (const QChar ch : found)
        if (ch.unicode() < 128 && (ch.isLetterOrNumber() || ch == '-')) out += static_cast<char>(ch.unicode());
    return out.empty() ? std::string("Font") : out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

namespace {

// An embedded font: its tables and the widths of its glyphs. Not changed once made, so the
// devices of other threads read it while the document adds other fonts.
struct Font {
    QRawFont raw;
    std::string name;  // subset tag + PostScript name
    double upem = 1000;
    QByteArray hmtx;
    unsigned hmetrics = 0;
    double width(unsigned g) const {  // in thousandths of the em
        const unsigned i = std::min(g, hmetrics > 0 ? hmetrics - 1 : 0);
        return u16(hmtx, static_cast<qsizetype>(i) * 4) * 1000.0 / upem;
    }
};

// What the document answers a device asking for the font of a run of glyphs.
struct FontRef {
    int index = -1;
    const Font* font = nullptr;
    const char* problem = nullptr;  // the font cannot be embedded: the document is unsupported
};

}  // namespace

struct PdfDocument::Impl {
    static constexpr int kPages = 2, kResources = 3, kInfo = 4;

    layout::SafeFile& out;
    QSizeF page;
    unsigned long long offset = 0;
    std::vector<unsigned long long> objects{0};  // byte offset of each object by number
    std::vector<int> pageObjects;
    // The fonts by number (a deque: a font stays where it is while others are added) and the
    // glyphs the pages taken so far used, each with its text ("" when unknown).
    std::deque<Font> fonts;
    std::vector<std::map<unsigned, QString>> used;
    std::map<QString, int> fontIndex;
    std::mutex fontsMutex;  // fonts and fontIndex: asked by devices painting on other threads
    bool failed = false;

    Impl(layout::SafeFile& o, QSizeF p) : out(o), page(p) {}

    int newObject() {
        objects.push_back(0);
        return static_cast<int>(objects.size()) - 1;
    }
    void write(std::string_view s) {
        if (!out.write(s)) failed = true;
        offset += s.size();
    }
    void beginObject(int n) {
        objects[static_cast<size_t>(n)] = offset;
        write(std::to_string(n) + " 0 obj\n");
    }
    void object(int n, const std::string& body) {
        beginObject(n);
        write(body);
        write("\nendobj\n");
    }
    // bytes as they are: deflated already when flate.
    void packedStream(int n, const std::string& dict, const std::string& bytes, bool flate) {
        beginObject(n);
        write("<<" + dict + (flate ? " /Filter /FlateDecode" : "") + " /Length " + std::to_string(bytes.size()) +
              ">>\nstream\n");
        write(bytes);
        write("\nendstream\nendobj\n");
    }
    void stream(int n, const std::string& dict, const std::string& data, bool compress) {
        std::string packed = compress ? deflate(data, Z_BEST_SPEED) : std::string();
        const bool flate = compress && !packed.empty();
        packedStream(n, dict, flate ? packed : data, flate);
    }

    void start(const QString& title) {
        write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
        for (int k = 0; k < kInfo; ++k) newObject();
        object(1, "<</Type /Catalog /Pages 2 0 R>>");
        // The title as a text string in UTF-16 (big-endian, with its byte-order mark), written in
        // hexadecimal: any script, and nothing in it to escape.
        std::string info = "<</Creator (TAVO reports module) /Producer (TAVO reports module)";
        if (!title.isEmpty()) {
            static const char* hex = "0123456789ABCDEF";
            info += " /Title <FEFF";
            for (const char16_t u : title.toStdU16String())
                for (int shift : {12, 8, 4, 0}) info += hex[(u >> shift) & 0xF];
            info += ">";
        }
        object(kInfo, info + ">>");
    }

    bool addPage(PdfPage pg) {
        for (PdfPage::Glyph& g : pg.glyphs) {
            auto [it, added] = used[static_cast<size_t>(g.font)].emplace(g.glyph, QString());
            if (it->second.isEmpty() && !g.text.isEmpty()) it->second = std::move(g.text);
        }
        const int c = newObject(), po = newObject();
        packedStream(c, "", pg.content, pg.flate);
        std::string d = "<</Type /Page /Parent 2 0 R /MediaBox [0 0 ";
        putNumber(d, page.width(), 3);
        d += ' ';
        putNumber(d, page.height(), 3);
        d += "] /Resources 3 0 R /Contents " + std::to_string(c) + " 0 R>>";
        object(po, d);
        pageObjects.push_back(po);
        return !failed;
    }

    // The font of a run shaped in raw. A font not numbered yet is numbered next when adds; else
    // the answer has no font (index -1, no problem).
    FontRef fontOf(const QRawFont& raw, bool adds) {
        // A text that no installed font covers is shaped by Qt's stand-in engine, which has no
        // family, no tables and nothing to embed (asking its family name crashes): such a page
        // goes through Qt's engine, which draws the stand-in's boxes.
        if (!raw.isValid() || raw.fontTable("head").isEmpty()) return {-1, nullptr, "a text that no installed font covers"};
        const QString key = raw.familyName() + '\x1f' + raw.styleName() + '\x1f' + QString::number(raw.weight()) + '\x1f' +
                            QString::number(static_cast<int>(raw.style()));
        const std::lock_guard<std::mutex> lock(fontsMutex);
        const auto it = fontIndex.find(key);
        if (it != fontIndex.end()) return {it->second, &fonts[static_cast<size_t>(it->second)], nullptr};
        if (!adds) return {};
        Font f;
        f.raw = raw;
        const QByteArray head = raw.fontTable("head"), hhea = raw.fontTable("hhea");
        f.hmtx = raw.fontTable("hmtx");
        if (raw.fontTable("glyf").isEmpty() || head.size() < 54 || hhea.size() < 36 || f.hmtx.isEmpty())
            return {-1, nullptr, "a font without TrueType outlines"};
        f.upem = std::max(16u, u16(head, 18));
        f.hmetrics = u16(hhea, 34);
        const int index = static_cast<int>(fonts.size());
        std::string tag = "AAAAAA";
        for (int k = 5, v = index; k >= 0; --k, v /= 26) tag[static_cast<size_t>(k)] = static_cast<char>('A' + v % 26);
        f.name = tag + "+" + postScriptName(raw);
        fonts.push_back(std::move(f));
        used.emplace_back();
        fontIndex.emplace(key, index);
        return {index, &fonts.back(), nullptr};
    }

    // Five objects a font, numbered from first: Type0, CIDFont, descriptor, font file, ToUnicode.
    void writeFonts(int first) {
        for (size_t i = 0; i < fonts.size(); ++i) {
            const Font& f = fonts[i];
            std::set<unsigned> glyphs;
            for (const auto& [g, t] : used[i]) glyphs.insert(g);
            const QByteArray file = subsetTrueType(f.raw, glyphs);
            const int type0 = first + static_cast<int>(i) * 5, cid = type0 + 1, desc = type0 + 2, ff = type0 + 3, tu = type0 + 4;
            const QByteArray head = f.raw.fontTable("head"), hhea = f.raw.fontTable("hhea"), post = f.raw.fontTable("post");
            const double k = 1000.0 / f.upem;
            auto scaled = [&](int v) { return std::to_string(static_cast<int>(std::lround(v * k))); };
            object(type0, "<</Type /Font /Subtype /Type0 /BaseFont /" + f.name + " /Encoding /Identity-H /DescendantFonts [" +
                              std::to_string(cid) + " 0 R] /ToUnicode " + std::to_string(tu) + " 0 R>>");
            std::string w = "[";
            unsigned prev = UINT_MAX;
            for (unsigned g : glyphs) {
                if (g != prev + 1) {
                    if (prev != UINT_MAX) w += "] ";
                    w += std::to_string(g) + " [";
                } else {
                    w += ' ';
                }
                putNumber(w, f.width(g), 1);
                prev = g;
            }
            w += glyphs.empty() ? "]" : "]]";
            object(cid, "<</Type /Font /Subtype /CIDFontType2 /BaseFont /" + f.name +
                            " /CIDSystemInfo <</Registry (Adobe) /Ordering (Identity) /Supplement 0>> /FontDescriptor " +
                            std::to_string(desc) + " 0 R /CIDToGIDMap /Identity /W " + w + ">>");
            std::string italic = "0";
            if (post.size() >= 8) {
                italic.clear();
                putNumber(italic, static_cast<int32_t>(u32(post, 4)) / 65536.0, 2);
            }
            object(desc, "<</Type /FontDescriptor /FontName /" + f.name + " /Flags 4 /FontBBox [" + scaled(s16(head, 36)) +
                             ' ' + scaled(s16(head, 38)) + ' ' + scaled(s16(head, 40)) + ' ' + scaled(s16(head, 42)) +
                             "] /ItalicAngle " + italic + " /Ascent " + scaled(s16(hhea, 4)) + " /Descent " +
                             scaled(s16(hhea, 6)) + " /CapHeight " + scaled(s16(hhea, 4)) + " /StemV 80 /FontFile2 " +
                             std::to_string(ff) + " 0 R>>");
            const std::string bytes(file.constData(), static_cast<size_t>(file.size()));
            stream(ff, " /Length1 " + std::to_string(bytes.size()), bytes, true);
            std::string cmap =
                "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                "/CIDSystemInfo <</Registry (Adobe) /Ordering (UCS) /Supplement 0>> def\n"
                "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n1 begincodespacerange\n<0000> <FFFF>\n"
                "endcodespacerange\n";
            std::vector<std::pair<unsigned, QString>> known;
            for (const auto& [g, t] : used[i])
                if (!t.isEmpty()) known.emplace_back(g, t);
            for (size_t a = 0; a < known.size(); a += 100) {
                const size_t b = std::min(known.size(), a + 100);
                cmap += std::to_string(b - a) + " beginbfchar\n";
                for (size_t j = a; j < b; ++j) {
                    cmap += '<';
                    putHex4(cmap, known[j].first);
                    cmap += "> <";
                    putUtf16Hex(cmap, known[j].second);
                    cmap += ">\n";
                }
                cmap += "endbfchar\n";
            }
            cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
            stream(tu, "", cmap, true);
        }
    }

    bool finish() {
        // The fonts are known whole only now: their objects come after every page's.
        const int firstFont = static_cast<int>(objects.size());
        for (size_t i = 0; i < fonts.size() * 5; ++i) newObject();
        writeFonts(firstFont);
        std::string res = "<</ProcSet [/PDF /Text] /Font <<";
        for (size_t i = 0; i < fonts.size(); ++i)
            res += " /F" + std::to_string(i) + ' ' + std::to_string(firstFont + static_cast<int>(i) * 5) + " 0 R";
        res += ">>>>";
        object(kResources, res);
        std::string kids = "<</Type /Pages /Count " + std::to_string(pageObjects.size()) + " /Kids [";
        for (int pg : pageObjects) kids += std::to_string(pg) + " 0 R ";
        kids += "]>>";
        object(kPages, kids);
        const unsigned long long xref = offset;
        std::string x = "xref\n0 " + std::to_string(objects.size()) + "\n0000000000 65535 f \n";
        char line[24];
        for (size_t n = 1; n < objects.size(); ++n) {
            std::snprintf(line, sizeof line, "%010llu 00000 n \n", objects[n]);
            x += line;
        }
        x += "trailer\n<</Size " + std::to_string(objects.size()) + " /Root 1 0 R /Info 4 0 R>>\nstartxref\n" +
             std::to_string(xref) + "\n%%EOF\n";
        write(x);
        return !failed;
    }
};

// One device painting pages for a document: the page being painted, its graphics state and the
// texts shaped so far. Only its own thread touches it; the document is asked for fonts.
struct PdfPages::Impl {
    // A text shaped once: per run of one font, its glyphs as a TJ operand (positions relative to
    // the first glyph, in thousandths of the em, so any scale can reuse it).
    struct Run {
        int font = 0;
        double size = 0;    // pixel size of the shaping (points at 72 dpi)
        double x = 0;       // the first glyph from the origin, in shaping pixels
        std::string tj;     // "[<...> -12 <...>]TJ"
        std::vector<std::pair<unsigned, QPointF>> placed;  // glyphs off the baseline: each placed
    };
    struct Shaped {
        std::vector<Run> runs;
        double width = 0;
        bool mapped = true;  // every glyph's text is known (else the text goes along as ActualText)
        QString actual;      // the ActualText of a text not mapped
    };
    struct FontCache {
        QFont font;  // as the painter passes it
        QFont own;   // the same font, not shared with other threads: shaping uses it
        TextMap<Shaped> shaped;
        double underlinePos = 0, lineWidth = 0, descent = 0;
    };
    // The texts kept shaped, a font: a device painting beside others keeps its share, so the
    // threads together keep about what one device painting every page does.
    static constexpr qsizetype kMaxShaped = 50000;

    PdfDocument::Impl& doc;
    const bool addsFonts;
    const QSizeF page;
    const qsizetype maxShaped;
    std::unique_ptr<QPaintEngine> engine;
    std::vector<std::unique_ptr<FontCache>> caches;
    std::string content;
    Deflater deflater;
    const char* unsupported = nullptr;
    bool missingFont = false;  // a text of the page needs a font the document does not have yet
    // The glyphs the page's texts shaped, and those this device has handed on with its pages
    // (font << 32 | glyph: with its text or not), so a page hands on only what is new.
    std::vector<PdfPage::Glyph> pageGlyphs;
    std::unordered_map<uint64_t, bool> handedOn;
    // The graphics state of the page being written.
    std::string fill, stroke;
    double lineWidth = -1;
    int curFont = -1;
    double curSize = -1;

    Impl(PdfDocument::Impl& d, bool adds, unsigned beside)
        : doc(d), addsFonts(adds), page(d.page), maxShaped(kMaxShaped / std::max(1u, beside)) {}

    void beginPage() {
        content.clear();
        fill.clear(), stroke.clear();
        lineWidth = -1, curFont = -1, curSize = -1;
        pageGlyphs.clear();
        missingFont = false;
    }

    PdfPage takePage() {
        PdfPage pg;
        pg.missingFont = missingFont;
        pg.unsupported = unsupported != nullptr;
        if (!missingFont && !unsupported) {
            std::string packed = deflater.pack(content);
            pg.flate = !packed.empty();
            pg.content = pg.flate ? std::move(packed) : std::move(content);
            for (PdfPage::Glyph& g : pageGlyphs) {
                const uint64_t key = static_cast<uint64_t>(g.font) << 32 | g.glyph;
                const auto [it, added] = handedOn.emplace(key, !g.text.isEmpty());
                if (!added && (it->second || g.text.isEmpty())) continue;
                it->second = it->second || !g.text.isEmpty();
                pg.glyphs.push_back(std::move(g));
            }
        }
        beginPage();
        return pg;
    }

    void setUnsupported(const char* what) {
        if (!unsupported) unsupported = what;
    }
    std::string rgb(const QColor& c, const char* op) {
        std::string s;
        putNumber(s, c.redF(), 3), s += ' ';
        putNumber(s, c.greenF(), 3), s += ' ';
        putNumber(s, c.blueF(), 3), s += ' ';
        s += op;
        s += '\n';
        return s;
    }
    void setFill(const QColor& c) {
        if (c.alpha() != 255) setUnsupported("translucent colour");
        std::string s = rgb(c, "rg");
        if (s != fill) content += s, fill = std::move(s);
    }
    void setStroke(const QColor& c, double w) {
        if (c.alpha() != 255) setUnsupported("translucent colour");
        std::string s = rgb(c, "RG");
        if (s != stroke) content += s, stroke = std::move(s);
        if (w != lineWidth) {
            putNumber(content, w, 3);
            content += " w\n";
            lineWidth = w;
        }
    }
    // Device points to PDF's user space (origin at the bottom left), to 1/10000 of a point, so
    // positions on Qt's grid of 1/64 are kept as they are.
    void point(double x, double y) {
        putNumber(content, x, 4);
        content += ' ';
        putNumber(content, page.height() - y, 4);
    }
    void rect(const QRectF& r) {
        point(r.left(), r.bottom());
        content += ' ';
        putNumber(content, r.width(), 4);
        content += ' ';
        putNumber(content, r.height(), 4);
        content += " re";
    }


    // A copy of a font with a private part of its own. Qt keeps a font's engine with the font for
    // the thread that used it last, so a font painted on several threads would be looked up
    // again and again under Qt's lock.
    static QFont unshared(const QFont& font) {
        QFont own = font;
        const double points = font.pointSizeF();
        if (points <= 0) return font;
        own.setPointSizeF(points * 2);
        own.setPointSizeF(points);
        return own == font ? own : font;
    }

    FontCache& cacheOf(const QFont& font) {
        for (auto& c : caches)
            if (c->font == font) return *c;
        auto c = std::make_unique<FontCache>();
        c->font = font;
        c->own = unshared(font);
        const QFontMetricsF fm(c->own, &measureDevice());
        c->underlinePos = fm.underlinePos();
        c->lineWidth = fm.lineWidth();
        c->descent = fm.descent();
        caches.push_back(std::move(c));
        return *caches.back();
    }

    Shaped shape(const QFont& font, const QString& text) {
        Shaped s;
        QTextLayout tl(text, font, &measureDevice());
        QTextOption o;
        o.setWrapMode(QTextOption::NoWrap);
        tl.setTextOption(o);
        tl.setFormats(scriptRuns(font, text));
        tl.beginLayout();
        QTextLine line = tl.createLine();
        tl.endLayout();
        if (!line.isValid()) return s;
        s.width = line.horizontalAdvance();
        const double base = line.ascent();
        const QList<QGlyphRun> runs = tl.glyphRuns();
        qsizetype glyphCount = 0;
        for (const QGlyphRun& r : runs) glyphCount += r.glyphIndexes().size();
        // One glyph for every character, left to right: each glyph's text is its character. The
        // scripts of the country are shaped, and their glyphs need not stand in the characters'
        // order even where they are as many (a Gurmukhi vowel sign drawn before its consonant);
        // right-to-left letters stand in the reverse order. Their texts go along whole, as
        // ActualText.
        bool plain = runs.size() == 1 && glyphCount == text.size();
        for (const QChar ch : text)
            if (ch.isSurrogate() || ch.unicode() >= 0x0900 || rightToLeft(ch)) plain = false;
        s.mapped = plain;
        if (!plain) s.actual = seenOrder(text);
        for (const QGlyphRun& r : runs) {
            const QList<quint32> glyphs = r.glyphIndexes();
            const QList<QPointF> pos = r.positions();
            if (glyphs.isEmpty()) continue;
            Run run;
            const FontRef ref = doc.fontOf(r.rawFont(), addsFonts);
            if (ref.problem) setUnsupported(ref.problem);
            if (!ref.font) {
                if (!ref.problem) missingFont = true;
                return {};
            }
            run.font = ref.index;
            const Font& f = *ref.font;
            run.size = r.rawFont().pixelSize();
            run.x = pos[0].x();
            for (qsizetype i = 0; i < glyphs.size(); ++i)
                pageGlyphs.push_back({run.font, glyphs[i], plain ? text.mid(i, 1) : QString()});
            bool offBaseline = false;
            for (const QPointF& p : pos) offBaseline = offBaseline || std::abs(p.y() - base) > 0.001;
            if (offBaseline) {
                for (qsizetype i = 0; i < glyphs.size(); ++i)
                    run.placed.emplace_back(glyphs[i], QPointF(pos[i].x(), pos[i].y() - base));
            } else {
                // Where PDF's advance (the font's width) puts the next glyph against where the shaping
                // did: an adjustment when they part by more than a trace.
                std::string tj = "[<";
                const double k = 1000.0 / std::max(1.0, run.size);
                double pen = 0;  // where PDF stands, in thousandths of the em from the first glyph
                for (qsizetype i = 0; i < glyphs.size(); ++i) {
                    const double want = (pos[i].x() - run.x) * k;
                    if (std::abs(want - pen) > 2.0) {
                        tj += "> ";
                        putNumber(tj, pen - want, 1);
                        tj += " <";
                        pen = want;
                    }
                    putHex4(tj, glyphs[i]);
                    pen += f.width(glyphs[i]);
                }
                tj += ">]TJ";
                run.tj = std::move(tj);
            }
            s.runs.push_back(std::move(run));
        }
        return s;
    }

    void setFont(int font, double size) {
        if (font == curFont && size == curSize) return;
        content += "/F" + std::to_string(font) + ' ';
        putNumber(content, size, 3);
        content += " Tf\n";
        curFont = font, curSize = size;
    }

    void text(const QTransform& xf, QPointF at, const QFont& font, const QString& text, const QColor& color,
              bool underline) {
        if (text.isEmpty() || unsupported || missingFont) return;
        if (xf.type() > QTransform::TxScale || std::abs(xf.m11() - xf.m22()) > 1e-9 * std::abs(xf.m11()) || xf.m11() <= 0) {
            setUnsupported("text drawn turned or stretched");
            return;
        }
        FontCache& cache = cacheOf(font);
        Shaped made;
        const Shaped* s = cache.shaped.find(text);
        if (!s) {
            made = shape(cache.own, text);
            if (unsupported || missingFont) return;
            if (cache.shaped.size() < maxShaped)
                s = &cache.shaped.insert(text, std::move(made));
            else s = &made;
        }
        // Qt places texts on a grid of 1/64 of the painter's unit; so do we, so the glyphs fall
        // on the same spots of the page.
        const double k = xf.m11();
        const QPointF o = xf.map(QPointF(std::round(at.x() * 64) / 64, std::round(at.y() * 64) / 64));
        setFill(color);
        if (!s->mapped) {
            content += "/Span <</ActualText <FEFF";
            putUtf16Hex(content, s->actual);
            content += ">>> BDC\n";
        }
        content += "BT\n";
        for (const Run& r : s->runs) {
            setFont(r.font, r.size * k);
            if (r.placed.empty()) {
                content += "1 0 0 1 ";
                point(o.x() + r.x * k, o.y());
                content += " Tm ";
                content += r.tj;
                content += '\n';
                continue;
            }
            for (const auto& [g, p] : r.placed) {
                content += "1 0 0 1 ";
                point(o.x() + p.x() * k, o.y() + p.y() * k);
                content += " Tm <";
                putHex4(content, g);
                content += "> Tj\n";
            }
        }
        content += "ET\n";
        if (!s->mapped) content += "EMC\n";
        if (underline) {  // where QPainter draws it: below the baseline, from and to whole units
            double below = std::ceil(cache.underlinePos) + 0.5;
            if (cache.underlinePos <= cache.descent) below = std::min(below, cache.descent - 0.5);
            const double w = std::max(cache.lineWidth, 0.1);
            const QPointF from = xf.map(QPointF(std::floor(at.x()), at.y() + below - w / 2));
            const QPointF to = xf.map(QPointF(std::floor(at.x() + s->width), at.y() + below + w / 2));
            rect(QRectF(from, to));
            content += " f\n";
        }
    }

};

namespace {

// What QPainter hands on: rectangles (filled, framed), lines and texts; anything else makes the
// document unsupported. The painter's clip is not kept: the renderer clips only to the page.
class PdfEngine final : public QPaintEngine {
public:
    explicit PdfEngine(PdfPages::Impl& d) : QPaintEngine(AllFeatures), d_(d) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState& st) override {
        const DirtyFlags f = st.state();
        if (f & DirtyPen) pen_ = st.pen();
        if (f & DirtyBrush) brush_ = st.brush();
        if (f & DirtyTransform) xf_ = st.transform();
        if ((f & DirtyOpacity) && st.opacity() < 1) d_.setUnsupported("translucent drawing");
    }

    void drawRects(const QRectF* rects, int n) override {
        if (!plain()) return;
        const bool filled = brush_.style() == Qt::SolidPattern, framed = pen_.style() != Qt::NoPen;
        if (brush_.style() != Qt::NoBrush && !filled) return d_.setUnsupported("a patterned fill");
        if (framed && pen_.style() != Qt::SolidLine) return d_.setUnsupported("a dashed line");
        for (int i = 0; i < n; ++i) {
            const QRectF r = xf_.mapRect(rects[i].normalized());
            if (filled) {
                d_.setFill(brush_.color());
                d_.rect(r);
                d_.content += " f\n";
            }
            if (framed) {
                d_.setStroke(pen_.color(), penWidth());
                d_.rect(r);
                d_.content += " S\n";
            }
        }
    }
    void drawRects(const QRect* rects, int n) override {
        for (int i = 0; i < n; ++i) {
            const QRectF r(rects[i]);
            drawRects(&r, 1);
        }
    }
    void drawLines(const QLineF* lines, int n) override {
        if (!plain() || pen_.style() == Qt::NoPen) return;
        if (pen_.style() != Qt::SolidLine) return d_.setUnsupported("a dashed line");
        d_.setStroke(pen_.color(), penWidth());
        for (int i = 0; i < n; ++i) {
            const QLineF l = xf_.map(lines[i]);
            d_.point(l.x1(), l.y1());
            d_.content += " m ";
            d_.point(l.x2(), l.y2());
            d_.content += " l S\n";
        }
    }
    void drawLines(const QLine* lines, int n) override {
        for (int i = 0; i < n; ++i) {
            const QLineF l(lines[i]);
            drawLines(&l, 1);
        }
    }
    // QPainter draws the text's underline itself, as a rectangle.
    void drawTextItem(const QPointF& p, const QTextItem& ti) override {
        d_.text(xf_, p, ti.font(), ti.text(), pen_.color(), false);
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { d_.setUnsupported("a picture"); }
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {
        d_.setUnsupported("a picture");
    }
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override { d_.setUnsupported("a picture"); }
    void drawPath(const QPainterPath&) override { d_.setUnsupported("a drawn path"); }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override { d_.setUnsupported("a polygon"); }
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override { d_.setUnsupported("a polygon"); }
    void drawEllipse(const QRectF&) override { d_.setUnsupported("an ellipse"); }
    void drawPoints(const QPointF*, int) override { d_.setUnsupported("points"); }
    void drawPoints(const QPoint*, int) override { d_.setUnsupported("points"); }

private:
    bool plain() {
        if (xf_.type() > QTransform::TxScale) d_.setUnsupported("turned drawing");
        return !d_.unsupported;
    }
    double penWidth() const {
        if (pen_.isCosmetic()) return pen_.widthF();
        return pen_.widthF() * (std::abs(xf_.m11()) + std::abs(xf_.m22())) / 2;
    }

    PdfPages::Impl& d_;
    QPen pen_;
    QBrush brush_;
    QTransform xf_;
};

}  // namespace

PdfDocument::PdfDocument(layout::SafeFile& out, QSizeF pagePoints, const QString& title)
    : d_(std::make_unique<Impl>(out, pagePoints)) {
    d_->start(title);
}

PdfDocument::~PdfDocument() = default;

QSizeF PdfDocument::pageSize() const { return d_->page; }

bool PdfDocument::addPage(PdfPage page) { return d_->addPage(std::move(page)); }

bool PdfDocument::finish() { return d_->finish(); }

PdfPages::PdfPages(PdfDocument& document, bool addsFonts, unsigned beside)
    : d_(std::make_unique<Impl>(*document.d_, addsFonts, beside)) {
    d_->engine = std::make_unique<PdfEngine>(*d_);
}

PdfPages::~PdfPages() = default;

PdfPages* PdfPages::of(QPainter& p) { return dynamic_cast<PdfPages*>(p.device()); }

void PdfPages::drawText(const QTransform& xf, QPointF origin, const QFont& font, const QString& text,
                        const QColor& color) {
    d_->text(xf, origin, font, text, color, font.underline());
}

PdfPage PdfPages::takePage() { return d_->takePage(); }

bool PdfPages::unsupported() const { return d_->unsupported != nullptr; }

QPaintEngine* PdfPages::paintEngine() const { return d_->engine.get(); }

int PdfPages::metric(PaintDeviceMetric m) const {
    switch (m) {
        case PdmWidth: return qRound(d_->page.width());
        case PdmHeight: return qRound(d_->page.height());
        case PdmWidthMM: return qRound(d_->page.width() * 25.4 / 72);
        case PdmHeightMM: return qRound(d_->page.height() * 25.4 / 72);
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 72;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
    }
    return 0;
}

}  // namespace tavo::ui::detail
