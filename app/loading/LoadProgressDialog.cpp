/*
 * Builds the loading dialog and turns progress counts into bar positions. Cancelling, by button or
 * through reject(), only emits a signal; the dialog stays open until its owner removes it.
 */
#include "LoadProgressDialog.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lornet {

namespace {

// A fixed range keeps 64-bit totals out of the bar's int values.
constexpr int BarSteps = 1000;

} // namespace

LoadProgressDialog::LoadProgressDialog(const QString &displayName, QWidget *window)
    : QDialog(window)
    , m_label(new QLabel(u"Loading %1 ..."_s.arg(displayName), this))
    , m_bar(new QProgressBar(this))
    , m_cancel(new QPushButton(u"Cancel"_s, this))
{
    setObjectName(u"LoadProgressDialog"_s);
    setWindowTitle(u"Loading"_s);
    setAccessibleName(u"Loading"_s);
    setWindowModality(Qt::WindowModal);
    m_label->setObjectName(u"LoadProgressLabel"_s);
    m_label->setTextFormat(Qt::PlainText);
    m_bar->setObjectName(u"LoadProgressBar"_s);
    m_bar->setAccessibleName(u"Loading progress"_s);
    m_bar->setRange(0, BarSteps);
    m_bar->setValue(0);
    m_cancel->setObjectName(u"LoadCancelButton"_s);
    m_cancel->setAccessibleName(u"Cancel loading"_s);
    // Keeps Enter from pressing Cancel as the dialog's automatic default button.
    m_cancel->setAutoDefault(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_bar);
    layout->addWidget(m_cancel, 0, Qt::AlignRight);
    setMinimumWidth(360);

    connect(m_cancel, &QPushButton::clicked, this, &LoadProgressDialog::cancelled);
}

void LoadProgressDialog::showProgress(qint64 done, qint64 total)
{
    if (total <= 0) {
        m_bar->setRange(0, 0);
        return;
    }
    m_bar->setRange(0, BarSteps);
    // 512 of 2048 gives 512 * 1000 / 2048 = 250; a count beyond the total is held at 1000.
    m_bar->setValue(int(qBound(qint64(0), done * BarSteps / total, qint64(BarSteps))));
}

// Escape and the window's close button arrive here. Without a call to the base class the dialog is
// not hidden.
void LoadProgressDialog::reject()
{
    emit cancelled();
}

} // namespace lornet
