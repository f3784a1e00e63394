#pragma once

#include <QGroupBox>

namespace lornet {

// A group box drawn as one box in any style: an etched frame with the caption
// set into its top line (some styles put the caption above the frame, apart
// from it). Not meant to be checkable.
class FramedGroupBox final : public QGroupBox
{
    Q_OBJECT

public:
    explicit FramedGroupBox(const QString &title, QWidget *parent = nullptr);

    // Where the caption and the frame are drawn, in the box's coordinates.
    QRect captionRect() const;
    QRect frameRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace lornet
