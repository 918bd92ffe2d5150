#include "MD5.h"

#include <QCryptographicHash>

QByteArray MD5::MD5Digest(const QByteArray& data) { return QCryptographicHash::hash(data, QCryptographicHash::Md5); }

QString MD5::MD5HexDigest(const QByteArray& data) {
    // toHex writes lower-case digits and keeps each byte's leading zero.
    return QString::fromLatin1(MD5Digest(data).toHex());
}
