#pragma once
// A value row of the information area: a fixed-size label that shows as
// much of its value as fits, ending in "…" when some is cut, with the
// whole value as its tooltip (plain text). text() stays the whole value,
// and nothing is drawn outside the label, so a long value never covers
// another control.
#include <QLabel>
#include <QStringList>

namespace quilvern {

class ValueLabel : public QLabel {
public:
    explicit ValueLabel(QWidget* parent = nullptr);

    // Rows are drawn only where they end within this height from the top
    // (a control that covers the rest would leave half a row showing).
    void SetTextHeight(int height);

    // The lines drawn (word-wrapped labels may show several), and how far
    // apart: as far as the fonts of the value need (Chinese and Japanese
    // lines are higher than the built-in font's).
    QStringList ShownLines();
    int LineSpacing();
    bool IsCut();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Lays the text out again when it, the font or the size has changed.
    void Refresh();

    QString laidOutText_;
    QSize laidOutSize_;
    QFont laidOutFont_;
    bool laidOutWrap_ = false;
    int textHeight_ = -1;
    QStringList lines_;
    int lineSpacing_ = 0;
    bool cut_ = false;
};

}  // namespace quilvern
