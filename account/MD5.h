#pragma once
#include <QByteArray>
#include <QString>

// The MD5 digest of a byte buffer, as the firm's services expect every password: the
// lower-case hex of the digest of the password's UTF-8 bytes, with nothing added.
//
//     const QString pwd = MD5(password.toUtf8()).MD5HexDigest();
class MD5 {
public:
    explicit MD5(QByteArray data) : data_(std::move(data)) {}

    // The 16 raw digest bytes.
    static QByteArray MD5Digest(const QByteArray& data);
    // 32 lower-case hexadecimal characters, two per digest byte, leading zeros kept.
    static QString MD5HexDigest(const QByteArray& data);

    QByteArray MD5Digest() const { return MD5Digest(data_); }
    QString MD5HexDigest() const { return MD5HexDigest(data_); }

private:
    QByteArray data_;
};
