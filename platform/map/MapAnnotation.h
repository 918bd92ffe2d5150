#pragma once
#include "MapTypes.h"

#include <QString>

// Something marked on a map: where it is, and a title and subtitle a callout may show.
class MapAnnotation {
public:
    virtual ~MapAnnotation() = default;
    virtual Coordinate2D coordinate() const = 0;
    virtual QString title() const { return QString(); }
    virtual QString subtitle() const { return QString(); }
};

// A plain annotation at a coordinate.
class PointAnnotation : public MapAnnotation {
public:
    Coordinate2D coordinate() const override { return coordinate_; }
    void setCoordinate(const Coordinate2D& coordinate) { coordinate_ = coordinate; }
    QString title() const override { return title_; }
    void setTitle(const QString& title) { title_ = title; }
    QString subtitle() const override { return subtitle_; }
    void setSubtitle(const QString& subtitle) { subtitle_ = subtitle; }

private:
    Coordinate2D coordinate_;
    QString title_, subtitle_;
};

// Where the user is, as the map's position source last said.
class UserLocationAnnotation : public MapAnnotation {
public:
    Coordinate2D coordinate() const override { return coordinate_; }
    void setCoordinate(const Coordinate2D& coordinate) { coordinate_ = coordinate; }
    QString title() const override { return QStringLiteral("My Location"); }

private:
    Coordinate2D coordinate_;
};
