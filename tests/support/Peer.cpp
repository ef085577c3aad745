/*
 * Runs a Python module as a child process and exchanges lines of JSON with it over standard input
 * and output. The constructor takes the first line as the ready message, and each call then writes
 * one line and blocks until its answer has been read, so answers need no identifiers.
 */
#include "support/Peer.h"

#include <csignal>

#include "support/Paths.h"
#include "support/Wait.h"

Peer::Peer(const QString& sModule, const nlohmann::json& options) {
    _process.setWorkingDirectory(SourcePath("tests/rig"));
    _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    _process.start(PythonPath(), {"-B", "-m", sModule, QString::fromStdString(options.dump())});
    _info = ReadResult();
}

Peer::~Peer() {
    _process.kill();
    _process.waitForFinished();
}

nlohmann::json Peer::Call(const std::string& sMethod, const nlohmann::json& arguments) {
    const nlohmann::json call{{"method", sMethod}, {"arguments", arguments}};
    _process.write(QByteArray::fromStdString(call.dump()) + '\n');
    return ReadResult();
}

void Peer::Signal(int iSignal) {
    if (const auto iProcess = _process.processId(); iProcess > 0) ::kill(static_cast<pid_t>(iProcess), iSignal);
}

nlohmann::json Peer::ReadResult() {
    // The wait starts afresh whenever output arrives, so a line that comes in pieces may take
    // longer than kPatience altogether.
    while (!_process.canReadLine()) {
        if (!_process.waitForReadyRead(kPatience.count())) throw std::runtime_error("The peer does not answer.");
    }
    auto answer = nlohmann::json::parse(_process.readLine().toStdString());
    if (answer.contains("error")) throw std::runtime_error("The peer failed: " + answer["error"].get<std::string>());
    return answer["result"];
}
