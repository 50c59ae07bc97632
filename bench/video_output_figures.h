#pragma once

// For the benchmarks that show video: which back end ran, and, where the process chose the software one
// by itself, the GL back end's figures beside it for information. Those come from this program run again
// with VELMORA_VIDEO_OUTPUT=gl (its own peer and clocks, so each run stays like for like), every line
// prefixed "gl_"; its targets line is left out, since the targets hold for the automatic choice.

#include "platform/media/video_output.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

#include <cstdio>

namespace velmora::bench {

// Also what the first choice costs (the probe's offscreen GL context), when nothing overrides it.
inline void printVideoOutput()
{
    QElapsedTimer probe;
    probe.start();
    const VideoOutput output = videoOutput();
    const double probeMs = double(probe.nsecsElapsed()) / 1e6;
    std::printf("video_output: %s\nvideo_output_probe_ms: %.2f\n", videoOutputName(output).latin1(), probeMs);
}

inline void printGlFigures(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet("VELMORA_VIDEO_OUTPUT") || videoOutput() != VideoOutput::software)
        return;
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELMORA_VIDEO_OUTPUT"), QStringLiteral("gl"));
    QProcess gl;
    gl.setProcessEnvironment(environment);
    gl.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    std::fflush(stdout);
    gl.start(QCoreApplication::applicationFilePath(), arguments);
    if (!gl.waitForFinished(-1) || gl.exitCode() != 0) {
        std::fprintf(stderr, "the GL back end's run failed\n");
        return;
    }
    for (const QByteArray &line : gl.readAllStandardOutput().split('\n'))
        if (!line.isEmpty() && !line.startsWith("targets:") && !line.startsWith("video_output"))
            std::printf("gl_%s\n", line.constData());
}

}  // namespace velmora::bench
