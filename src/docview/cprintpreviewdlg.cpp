/*
 * Shows one printed page at a time as an image scaled by the zoom. The constructor starts the
 * view's print run with OnBeginPrinting, whose page count bounds the paging, and the destructor
 * ends it with OnEndPrinting. Paging and zooming both go through ShowPage, which draws the page
 * anew and then brings the label and buttons into line.
 */
#include "docview/cprintpreviewdlg.h"

#include "docview/cscreenroom.h"
#include "docview/csia451_view.h"
#include "grid/cresourcetext.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace tessaro {

namespace {

// From 1.0, six steps in give about 3.81; the seventh would give 4.77 and is cut to 4.0, so the
// next step out leads to 3.2 and not back to 3.81.
constexpr double kZoomStep = 1.25;
constexpr double kMinimumZoom = 0.25;
constexpr double kMaximumZoom = 4.0;
constexpr int kPreferredWidth = 900;

} // namespace

CPrintPreviewDlg::CPrintPreviewDlg(CSIA451_View& view, const QPrinter& printer, QWidget* pParent)
    : QDialog(pParent), m_view(view), m_printer(QPrinter::ScreenResolution) {
    // The paper and margins must be in place before OnBeginPrinting gets this printer below.
    m_printer.setPageLayout(printer.pageLayout());
    setWindowTitle(ResourceText(cmd::kFilePrintPreview).section('\n', 1, 1));

    auto* pPrint = new QPushButton(ResourceText(kIdPreviewPrint), this);
    m_pNext = new QPushButton(ResourceText(kIdPreviewNextPage), this);
    m_pPrevious = new QPushButton(ResourceText(kIdPreviewPreviousPage), this);
    m_pZoomIn = new QPushButton(ResourceText(kIdPreviewZoomIn), this);
    m_pZoomOut = new QPushButton(ResourceText(kIdPreviewZoomOut), this);
    auto* pClose = new QPushButton(ResourceText(kIdPreviewClose), this);
    m_pPageLabel = new QLabel(this);
    auto* pButtons = new QHBoxLayout;
    for (QWidget* pWidget : {static_cast<QWidget*>(pPrint), static_cast<QWidget*>(m_pNext),
                             static_cast<QWidget*>(m_pPrevious), static_cast<QWidget*>(m_pZoomIn),
                             static_cast<QWidget*>(m_pZoomOut), static_cast<QWidget*>(pClose)})
        pButtons->addWidget(pWidget);
    pButtons->addStretch();
    pButtons->addWidget(m_pPageLabel);

    m_pImage = new QLabel;
    m_pImage->setAlignment(Qt::AlignCenter);
    m_pScroll = new QScrollArea(this);
    m_pScroll->setWidget(m_pImage);
    m_pScroll->setWidgetResizable(true);
    m_pScroll->setBackgroundRole(QPalette::Dark);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pButtons);
    pLayout->addWidget(m_pScroll);
    // As wide as a portrait page at the first zoom, as tall as the screen
    // allows: the bottom of the page and the buttons stay on a small screen.
    resize(CScreenRoom::ForWindow(*this).boundedTo(QSize(kPreferredWidth, QWIDGETSIZE_MAX)));

    connect(pPrint, &QPushButton::clicked, this, [this] {
        // Set before accept() closes the dialog, so that the caller can tell a print request from
        // a plain close.
        m_bPrintRequested = true;
        accept();
    });
    connect(m_pNext, &QPushButton::clicked, this, &CPrintPreviewDlg::NextPage);
    connect(m_pPrevious, &QPushButton::clicked, this, &CPrintPreviewDlg::PreviousPage);
    connect(m_pZoomIn, &QPushButton::clicked, this, &CPrintPreviewDlg::ZoomIn);
    connect(m_pZoomOut, &QPushButton::clicked, this, &CPrintPreviewDlg::ZoomOut);
    connect(pClose, &QPushButton::clicked, this, &QDialog::reject);

    // The page count must be known before ShowPage, which clamps to it, and the label and buttons
    // that ShowPage updates must exist by now.
    m_nPages = m_view.OnBeginPrinting(&m_printer);
    ShowPage(1);
}

CPrintPreviewDlg::~CPrintPreviewDlg() {
    // The view is held by reference, so it must outlive the dialog.
    m_view.OnEndPrinting();
}

QString CPrintPreviewDlg::PageText() const {
    return ResourceText(kIdPreviewPageOf).arg(m_nPage).arg(m_nPages);
}

void CPrintPreviewDlg::ShowPage(int nPage) {
    // With no pages the inner max keeps the upper bound at 1, as std::clamp needs bounds in order;
    // RenderPage then gives a blank sheet for page 1.
    m_nPage = std::clamp(nPage, 1, std::max(1, m_nPages));
    m_pImage->setPixmap(QPixmap::fromImage(RenderPage(m_nPage)));
    UpdateControls();
}

void CPrintPreviewDlg::ZoomIn() {
    m_dZoom = std::min(kMaximumZoom, m_dZoom * kZoomStep);
    ShowPage(m_nPage);
}

void CPrintPreviewDlg::ZoomOut() {
    m_dZoom = std::max(kMinimumZoom, m_dZoom / kZoomStep);
    ShowPage(m_nPage);
}

void CPrintPreviewDlg::UpdateControls() {
    m_pPageLabel->setText(PageText());
    m_pNext->setEnabled(m_nPage < m_nPages);
    m_pPrevious->setEnabled(m_nPage > 1);
    // The exact comparison of doubles holds because the clamping in ZoomIn and ZoomOut assigns the
    // limit itself.
    m_pZoomIn->setEnabled(m_dZoom < kMaximumZoom);
    m_pZoomOut->setEnabled(m_dZoom > kMinimumZoom);
}

QImage CPrintPreviewDlg::RenderPage(int nPage) const {
    const QRect rectPaper = m_printer.paperRect(QPrinter::DevicePixel).toRect();
    const QRect rectPage = m_printer.pageRect(QPrinter::DevicePixel).toRect();
    QImage image(std::max(1, qRound(rectPaper.width() * m_dZoom)),
                 std::max(1, qRound(rectPaper.height() * m_dZoom)), QImage::Format_RGB32);
    // Text sizes in points come out as on the printer's pixels.
    const int nDotsPerMeter = qRound(m_printer.resolution() / 0.0254);
    // At 96 dots per inch this is 3780. The zoom is left out, because the painter's scale already
    // enlarges the text.
    image.setDotsPerMeterX(nDotsPerMeter);
    image.setDotsPerMeterY(nDotsPerMeter);
    image.fill(Qt::white);
    if (nPage < 1 || nPage > m_nPages)
        return image;
    QPainter painter(&image);
    // Scaling comes before the shift, so the margin grows with the zoom: 40 pixels at 1.25 become
    // 50. The clip is set last and so counts from the printable area's corner.
    painter.scale(m_dZoom, m_dZoom);
    painter.translate(rectPage.topLeft() - rectPaper.topLeft());
    painter.setClipRect(QRect(QPoint(0, 0), rectPage.size()));
    m_view.OnPrint(painter, nPage, QRect(QPoint(0, 0), rectPage.size()));
    return image;
}

} // namespace tessaro
