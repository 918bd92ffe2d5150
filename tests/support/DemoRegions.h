#pragma once
#include <QHash>
#include <QString>
#include <QStringList>

// The country's regions as the app's region file holds them (code, name, parent code).
class DemoRegions {
public:
    DemoRegions();
    bool contains(const QString& code) const { return names_.contains(code); }
    QString name(const QString& code) const { return names_.value(code); }
    QString parent(const QString& code) const { return parents_.value(code); }
    QStringList children(const QString& code) const { return children_.value(code); }
    // The region and the ones above it, the province first.
    QStringList chain(const QString& code) const;
    // Counties, cities and provinces (in that order), for finding a place by name.
    const QStringList& placesByDetail() const { return places_; }

private:
    QHash<QString, QString> names_, parents_;
    QHash<QString, QStringList> children_;
    QStringList places_;
};
