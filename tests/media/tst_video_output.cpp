// How the process picks its video output: the override first, else the GL's renderer name.

#include "test_main.h"

#include "platform/media/video_output.h"

#include <QRegularExpression>
#include <QTest>

using namespace velmora;

// Checks how a renderer name is judged to be software or hardware, and how that judgement combines
// with a requested output. chooseVideoOutput() gets the request and a probe callback: a known
// request settles the choice without a probe, while an empty or unknown one leads to one probe,
// whose answer decides. The probe is a lambda fed from the data row, so no real GL context is
// needed.
class TestVideoOutput : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void softwareRasterisers_data()
    {
        QTest::addColumn<QByteArray>("renderer");
        QTest::addColumn<bool>("software");
        QTest::addRow("llvmpipe") << QByteArray("llvmpipe (LLVM 15.0.6, 256 bits)") << true;
        QTest::addRow("softpipe") << QByteArray("softpipe") << true;
        QTest::addRow("classic swrast") << QByteArray("Software Rasterizer") << true;
        QTest::addRow("swrast DRI") << QByteArray("Mesa DRI swrast") << true;
        QTest::addRow("SwiftShader") << QByteArray("Google SwiftShader") << true;
        // The software renderer is named inside the brackets here, so a check of the name's start
        // alone would miss it.
        QTest::addRow("zink over llvmpipe") << QByteArray("zink (llvmpipe (LLVM 15.0.6, 256 bits))") << true;
        QTest::addRow("Intel") << QByteArray("Mesa Intel(R) UHD Graphics 620 (KBL GT2)") << false;
        // Mesa names its LLVM shader compiler on real GPUs too.
        QTest::addRow("AMD with LLVM") << QByteArray("AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)") << false;
        QTest::addRow("NVIDIA") << QByteArray("NVIDIA GeForce RTX 3060/PCIe/SSE2") << false;
    }
    void softwareRasterisers()
    {
        QFETCH(QByteArray, renderer);
        QFETCH(bool, software);
        QCOMPARE(isSoftwareRasteriser(renderer), software);
    }

    void choice_data()
    {
        QTest::addColumn<QByteArray>("requested");
        QTest::addColumn<bool>("contextMade");
        QTest::addColumn<QByteArray>("renderer");
        QTest::addColumn<VideoOutput>("expected");
        QTest::addColumn<bool>("probed");
        const QByteArray gpu("Mesa Intel(R) UHD Graphics 620 (KBL GT2)");
        const QByteArray cpu("llvmpipe (LLVM 15.0.6, 256 bits)");
        QTest::addRow("hardware GL") << QByteArray() << true << gpu << VideoOutput::gl << true;
        QTest::addRow("software GL") << QByteArray() << true << cpu << VideoOutput::software << true;
        QTest::addRow("no GL context") << QByteArray() << false << QByteArray() << VideoOutput::software << true;
        // Unlike the row above, the probe does return a value, but an empty one; both cases end in
        // software.
        QTest::addRow("no renderer name") << QByteArray() << true << QByteArray() << VideoOutput::software << true;
        QTest::addRow("gl asked under llvmpipe") << QByteArray("gl") << true << cpu << VideoOutput::gl << false;
        QTest::addRow("software asked on a GPU") << QByteArray("software") << true << gpu << VideoOutput::software
                                                 << false;
        // The result is gl because of the GPU's name, not because of the request; the probed
        // column shows the difference.
        QTest::addRow("unknown name falls back") << QByteArray("opengl") << true << gpu << VideoOutput::gl << true;
        // If case were ignored, "GL" would give gl with no probe. Expecting software after one
        // probe rules that out.
        QTest::addRow("names are exact") << QByteArray("GL") << true << cpu << VideoOutput::software << true;
    }
    void choice()
    {
        QFETCH(QByteArray, requested);
        QFETCH(bool, contextMade);
        QFETCH(QByteArray, renderer);
        QFETCH(VideoOutput, expected);
        QFETCH(bool, probed);
        int probes = 0;
        // Returns nullopt when no context could be made, which keeps that case apart from a
        // context with an empty renderer name.
        const auto probe = [&]() -> std::optional<QByteArray> {
            ++probes;
            return contextMade ? std::optional(renderer) : std::nullopt;
        };
        // A request that is set and still probed is an unknown name, which must log a warning. The
        // expectation has to come before the call, and Qt Test fails the row if the message never
        // arrives.
        if (!requested.isEmpty() && probed)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("VELMORA_VIDEO_OUTPUT")));
        QCOMPARE(chooseVideoOutput(requested, probe), expected);
        // Counts calls as well as the result: a known request must not cost a probe, and the
        // others must not probe twice.
        QCOMPARE(probes, probed ? 1 : 0);
    }
};

VELMORA_TEST_GUILESS_MAIN(TestVideoOutput)
#include "tst_video_output.moc"
