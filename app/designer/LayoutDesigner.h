#pragma once

#include "LayoutDesignModel.h"

#include "lornet/settings/SettingsFile.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QSpinBox;

namespace lornet {

class RecordView;
class ResultListView;

// "Design Layout": a window over the log pane's first lines in which the
// user sets the column starts, their captions and the two counts on a ruler
// that counts positions as the run does, and sees the first records cut
// with the layout as it stands. It opens with a layout proposed from the
// text itself. It is window-modal and runs no loop of its own (open()).
//
// Apply builds the layout through the layout's own operations; a caption
// they refuse is reported by refused() and the designer stays open with
// nothing written. Otherwise applied() hands over the layout, the counts and
// the widths, and the designer closes. Cancel closes it and changes nothing.
class LayoutDesigner final : public QDialog
{
    Q_OBJECT

public:
    // Reads the first lines of `lines` and keeps no reference to them;
    // `current` is what the Settings page holds, to start from on request.
    LayoutDesigner(LineSource &lines, const LayoutProposal &proposal, const SettingsValues &current, QWidget *parent);
    ~LayoutDesigner() override;

    const LayoutDesignModel &model() const { return m_model; }
    RecordView *recordView() const { return m_view; }
    ResultListView *preview() const { return m_preview; }

public slots:
    void apply();

signals:
    void applied(const lornet::SettingsValues &values);
    void refused(const QString &message);

private:
    void createControls();
    // Shows the model's counts and widths, the view and the preview anew.
    void showModel();
    void showCounts();
    void updatePreview();
    void showCursor();
    void startFromProposal();
    void startFromSettings();

    LayoutDesignModel m_model;
    LayoutProposal m_proposal;
    SettingsValues m_current;

    QSpinBox *m_skipLines = nullptr;
    QSpinBox *m_dataLines = nullptr;
    QLabel *m_lineWidths = nullptr;
    QPushButton *m_fromProposal = nullptr;
    QPushButton *m_fromSettings = nullptr;
    RecordView *m_view = nullptr;
    QLabel *m_cursorLabel = nullptr;
    QLabel *m_notice = nullptr;
    ResultListView *m_preview = nullptr;
    QLabel *m_previewNote = nullptr;
    QPushButton *m_apply = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace lornet
