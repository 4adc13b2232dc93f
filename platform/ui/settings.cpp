#include "platform/ui/settings.h"

#include <sodium.h>
#include <sys/stat.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#ifndef TAVO_SOURCE_DIR
#define TAVO_SOURCE_DIR "."
#endif

namespace tavo::ui {

namespace {

QSettings& store() {
    static QSettings s(QSettings::NativeFormat, QSettings::UserScope, "Tavo2001", "TavoAsst");
    return s;
}

const char* kPrefix = "sb1:";

// The user's key: created on first use with mode 0600; nullptr-like empty result when unusable.
QByteArray userKey(bool create) {
    const QString path = QString::fromStdString(settingsDir()) + "/TavoAsst.key";
    QFile f(path);
    if (f.exists()) {
        if (!f.open(QIODevice::ReadOnly)) return {};
        QByteArray k = f.readAll();
        return k.size() == crypto_secretbox_KEYBYTES ? k : QByteArray();
    }
    if (!create) return {};
    QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray k(crypto_secretbox_KEYBYTES, '\0');
    randombytes_buf(k.data(), static_cast<size_t>(k.size()));
    // Create the file readable by the user alone before any byte of the key is written.
    const mode_t old = ::umask(077);
    const bool opened = f.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    ::umask(old);
    if (!opened) return {};
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    if (f.write(k) != k.size()) return {};
    f.close();
    return k;
}

bool sodiumReady() {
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
    store().sync();
}

std::string protectPassword(const std::string& password) {
    if (password.empty() || !sodiumReady()) return {};
    const QByteArray key = userKey(true);
    if (key.isEmpty()) return {};
    QByteArray out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + password.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(password.data()),
                          password.size(), nonce, reinterpret_cast<const unsigned char*>(key.constData()));
    return kPrefix + out.toBase64().toStdString();
}

std::string unprotectPassword(const std::string& sealed) {
    if (sealed.rfind(kPrefix, 0) != 0 || !sodiumReady()) return {};
    const QByteArray key = userKey(false);
    if (key.isEmpty()) return {};
    const QByteArray raw = QByteArray::fromBase64(QByteArray::fromStdString(sealed.substr(4)));
    if (raw.size() < static_cast<qsizetype>(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)) return {};
    const auto* nonce = reinterpret_cast<const unsigned char*>(raw.constData());
    const size_t clen = static_cast<size_t>(raw.size()) - crypto_secretbox_NONCEBYTES;
    std::string plain(clen - crypto_secretbox_MACBYTES, '\0');
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
                                   clen, nonce, reinterpret_cast<const unsigned char*>(key.constData())) != 0)
        return {};
    return plain;
}

std::string picturePath(const std::string& designPath) {
    std::string base = designPath;
    if (const auto p = base.find_last_of("\\/"); p != std::string::npos) base = base.substr(p + 1);
    if (base.empty()) return {};
    QString dir = qEnvironmentVariable("TAVO_PICTURES");
    if (dir.isEmpty()) dir = QStringLiteral(TAVO_SOURCE_DIR "/resources/pictures");
    const QDir d(dir);
    if (!d.exists()) return {};
    const QString want = QString::fromStdString(base);
    for (const QString& f : d.entryList(QDir::Files))
        if (f.compare(want, Qt::CaseInsensitive) == 0) return d.filePath(f).toStdString();
    return {};
}

}  // namespace tavo::ui
