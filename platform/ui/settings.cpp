/*
 * Keeps the settings in one per-user QSettings store, seals the remembered password under a key
 * file beside it, strips passwords from connect strings and finds picture files by base name. The
 * store's file name decides the folder, so the settings and the key stay together.
 * connectWithoutPassword yields a password that protectPassword can turn into text fit for
 * writeSetting, and unprotectPassword reverses this with the same key file. Sealing may create or
 * replace the key; opening does neither. Failed sealing, opening and lookups come back as empty
 * strings.
 */
#include "platform/ui/settings.h"

#include <sodium.h>
#include <sys/stat.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>
#include <algorithm>

#include "tavo_source_dir.h"

namespace tavo::ui {

namespace {

// Built on the first call and shared from then on, so a read sees what an earlier write of the
// same run set.
QSettings& store() {
    static QSettings s(QSettings::NativeFormat, QSettings::UserScope, "Tavo2001", "TavoAsst");
    return s;
}

// Marks a value as sealed in this format. unprotectPassword cuts it off by its length, 4, so the
// two must change together.
const char* kPrefix = "sb1:";

// The user's key: created on first use with mode 0600; an empty result when unusable (problem
// says why). A key file that others may read is refused: what it sealed may be known. With create
// an unusable key file is replaced by a new key.
QByteArray userKey(bool create, std::string* problem = nullptr) {
    const QString path = QString::fromStdString(settingsDir()) + "/TavoAsst.key";
    QFile f(path);
    if (f.exists()) {
        std::string why;
        struct stat st {};
        QByteArray k;
        // Type and mode are tested before the file is opened, so the bytes of a refused key are
        // not read. The mask 077 covers the group and other bits: 0640 is refused, 0600 passes.
        if (::stat(path.toLocal8Bit().constData(), &st) != 0 || !S_ISREG(st.st_mode))
            why = "the key file cannot be read";
        else if ((st.st_mode & 077) != 0)
            why = "the key file " + path.toStdString() + " could be read by other users";
        else if (!f.open(QIODevice::ReadOnly))
            why = "the key file cannot be read";
        else if ((k = f.readAll()).size() != crypto_secretbox_KEYBYTES)
            why = "the key file is damaged";
        f.close();
        if (why.empty()) return k;
        if (problem) *problem = why;
        // With create the bad file must go first, because the NewOnly open below fails on an
        // existing file. Values sealed under the removed key cannot be opened afterwards.
        if (!create || !QFile::remove(path)) return {};
    }
    if (!create) {
        if (problem) *problem = "there is no key file";
        return {};
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray k(crypto_secretbox_KEYBYTES, '\0');
    randombytes_buf(k.data(), static_cast<size_t>(k.size()));
    // Create the file readable by the user alone before any byte of the key is written.
    const mode_t old = ::umask(077);
    // NewOnly fails if another process has made the file since the check above, so that key is not
    // overwritten; this call then returns an empty key.
    const bool opened = f.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    ::umask(old);
    if (!opened) return {};
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // A key that was not written whole is not handed out, since nothing sealed with it could be
    // opened later.
    if (f.write(k) != k.size()) return {};
    f.close();
    return k;
}

bool sodiumReady() {
    // sodium_init answers 0 the first time and 1 when already initialised, so only a negative
    // result is a failure. The static keeps the answer for the whole run.
    static const bool ok = sodium_init() >= 0;
    return ok;
}

}  // namespace

std::string settingsDir() { return QFileInfo(store().fileName()).absolutePath().toStdString(); }

std::string readSetting(const std::string& name) {
    return store().value(QString::fromStdString(name), QString()).toString().toStdString();
}

void writeSetting(const std::string& name, const std::string& value) {
    store().setValue(QString::fromStdString(name), QString::fromStdString(value));
    // The file is the user's alone, from its creation on.
    const mode_t old = ::umask(077);
    // setValue changes only the values in memory; sync writes the file now, while the narrowed
    // umask is in force.
    store().sync();
    ::umask(old);
    // The umask affects only a newly created file; this also narrows one that already existed with
    // a wider mode.
    QFile::setPermissions(store().fileName(), QFile::ReadOwner | QFile::WriteOwner);
}

// Handles addresses, texts to leave alone and key=value pairs, told apart by how the text starts
// and what it contains. If several passwords occur, each is removed and the last one found is
// reported.
std::string connectWithoutPassword(const std::string& connect, std::string* password) {
    std::string c = connect;
    if (password) password->clear();
    auto found = [&](const std::string& p) {
        if (password) *password = p;
    };
    if (c.rfind("postgresql://", 0) == 0 || c.rfind("postgres://", 0) == 0) {
        const size_t from = c.find("://") + 3;
        const size_t end = std::min(c.find_first_of("/?", from), c.size());
        const size_t at = c.rfind('@', end == c.size() ? std::string::npos : end);
        if (at != std::string::npos && at >= from) {
            const size_t colon = c.find(':', from);
            // A colon behind the '@' belongs to the port, as in ann@db:5432, and is no password.
            if (colon != std::string::npos && colon < at) {
                found(QUrl::fromPercentEncoding(QByteArray::fromStdString(c.substr(colon + 1, at - colon - 1))).toStdString());
                c.erase(colon, at - colon);
            }
        }
        // password=... among the parameters after '?'
        const size_t q = c.find('?');
        if (q != std::string::npos) {
            std::string kept;
            size_t p = q + 1;
            // At p == c.size() substr still gives an empty part, which is dropped; after the last
            // part p is c.size() + 1 and the loop ends. "?password=x&sslmode=require" becomes
            // "?sslmode=require", and "?password=x" alone loses its '?' too.
            while (p <= c.size()) {
                size_t amp = c.find('&', p);
                if (amp == std::string::npos) amp = c.size();
                const std::string part = c.substr(p, amp - p);
                if (part.rfind("password=", 0) == 0)
                    found(QUrl::fromPercentEncoding(QByteArray::fromStdString(part.substr(9))).toStdString());
                else if (!part.empty())
                    kept += (kept.empty() ? "" : "&") + part;
                p = amp + 1;
            }
            c = c.substr(0, q) + (kept.empty() ? "" : "?" + kept);
        }
        return c;
    }
    if (c.rfind("sqlite:", 0) == 0 || c.find("password") == std::string::npos || c.find('=') == std::string::npos)
        return c;  // a file path, or no password
    // key=value pairs: a value is a word or a single-quoted text with \ and \' escapes.
    std::string out;
    size_t i = 0;
    while (i < c.size()) {
        while (i < c.size() && c[i] == ' ') ++i;
        if (i >= c.size()) break;
        const size_t start = i;
        while (i < c.size() && c[i] != '=' && c[i] != ' ') ++i;
        const std::string key = c.substr(start, i - start);
        while (i < c.size() && c[i] == ' ') ++i;
        std::string value;
        if (i < c.size() && c[i] == '=') {
            ++i;
            while (i < c.size() && c[i] == ' ') ++i;
            if (i < c.size() && c[i] == '\'') {
                ++i;
                while (i < c.size() && c[i] != '\'') {
                    // The backslash is dropped and the next character taken as it is, so an
                    // escaped quote does not end the value.
                    if (c[i] == '\\' && i + 1 < c.size()) ++i;
                    value += c[i++];
                }
                // Steps over the closing quote. When that is missing, i ends one past the text,
                // which is why the length of the pair below is capped.
                ++i;
            } else {
                while (i < c.size() && c[i] != ' ') value += c[i++];
            }
        }
        // Copied from the original text with its quotes and escapes, so the pairs that stay keep
        // their meaning: host=db password='a b' user=ann gives host=db user=ann.
        const std::string pair = c.substr(start, std::min(i, c.size()) - start);
        if (key == "password")
            found(value);
        else
            out += (out.empty() ? "" : " ") + pair;
    }
    return out;
}

std::string protectPassword(const std::string& password) {
    if (password.empty() || !sodiumReady()) return {};
    const QByteArray key = userKey(true);
    if (key.isEmpty()) return {};
    // Holds the nonce, then the tag and ciphertext as crypto_secretbox_easy writes them. With a
    // 24-byte nonce and a 16-byte tag, a password of 8 bytes takes 48 bytes, or 64 characters of
    // Base64 after the prefix.
    QByteArray out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + password.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    // A fresh nonce for each call, because one must not be used twice under the same key. It is
    // not secret and is stored in front for the opening.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(password.data()),
                          password.size(), nonce, reinterpret_cast<const unsigned char*>(key.constData()));
    return kPrefix + out.toBase64().toStdString();
}

std::string unprotectPassword(const std::string& sealed, std::string* problem) {
    auto refuse = [&](const std::string& why) {
        if (problem) *problem = why;
        return std::string();
    };
    if (sealed.rfind(kPrefix, 0) != 0 || !sodiumReady()) return refuse("the stored value is not a sealed password");
    // No key is created here, since a new one could not open an old value. userKey has filled in
    // problem when it returns nothing.
    const QByteArray key = userKey(false, problem);
    if (key.isEmpty()) return {};
    const QByteArray raw = QByteArray::fromBase64(QByteArray::fromStdString(sealed.substr(4)));
    // The lengths below are unsigned and would wrap around on shorter data.
    if (raw.size() < static_cast<qsizetype>(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        return refuse("the stored value is damaged");
    const auto* nonce = reinterpret_cast<const unsigned char*>(raw.constData());
    const size_t clen = static_cast<size_t>(raw.size()) - crypto_secretbox_NONCEBYTES;
    std::string plain(clen - crypto_secretbox_MACBYTES, '\0');
    // The tag must match, so a wrong key or a changed byte ends in a refusal and not in garbled
    // text.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
                                   clen, nonce, reinterpret_cast<const unsigned char*>(key.constData())) != 0)
        return refuse("the key file does not open the stored value");
    return plain;
}

std::string picturePath(const std::string& designPath) {
    std::string base = designPath;
    // Cuts at the last separator of either kind, so a path with backslashes yields its base name
    // on Linux too.
    if (const auto p = base.find_last_of("\\/"); p != std::string::npos) base = base.substr(p + 1);
    if (base.empty()) return {};
    QString dir = qEnvironmentVariable("TAVO_PICTURES");
    if (dir.isEmpty()) dir = QStringLiteral(TAVO_SOURCE_DIR "/resources/pictures");
    const QDir d(dir);
    if (!d.exists()) return {};
    const QString want = QString::fromStdString(base);
    // Walks the folder instead of testing one path, so that case is ignored on case-sensitive file
    // systems as well.
    for (const QString& f : d.entryList(QDir::Files))
        if (f.compare(want, Qt::CaseInsensitive) == 0) return d.filePath(f).toStdString();
    return {};
}

}  // namespace tavo::ui
