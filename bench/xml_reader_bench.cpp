// Times the XML-to-dictionary reader on tracking answers of growing size, from a real
// waybill's handful of steps to documents far beyond anything the service sends, and
// prints the time per step: a flat figure shows reading stays linear in the size.
#include "XmlDictionaryReader.h"

#include <QElapsedTimer>
#include <QVariantList>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
QByteArray answer(int steps) {
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QueryResponse><Orders><Order><Steps>\n";
    for (int i = 0; i < steps; ++i)
        xml += "  <Step><AcceptTime>2026-12-01 08:00:00</AcceptTime><Remark>快件已到达上海转运中心 " +
               QByteArray::number(i) + "</Remark><Status>2</Status></Step>\n";
    return xml + "</Steps></Order></Orders></QueryResponse>\n";
}

double medianMillis(const QByteArray& xml, int runs, qsizetype* stepsRead) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        const QVariantMap root = XmlDictionaryReader::dictionaryForXMLData(xml);
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        const QVariant step = root.value("QueryResponse")
                                  .toMap()
                                  .value("Orders")
                                  .toMap()
                                  .value("Order")
                                  .toMap()
                                  .value("Steps")
                                  .toMap()
                                  .value("Step");
        *stepsRead = step.typeId() == QMetaType::QVariantList ? step.toList().size() : 1;
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}
} // namespace

int main() {
    std::printf("XML-to-dictionary reader, tracking answers (median of runs)\n");
    for (int steps : {10, 1000, 10000, 100000, 1000000}) {
        const QByteArray xml = answer(steps);
        qsizetype read = 0;
        const double ms = medianMillis(xml, steps >= 100000 ? 3 : 15, &read);
        std::printf("  %8d steps %10.1f KB   %10.2f ms   %6.2f us/step%s\n", steps, xml.size() / 1024.0, ms,
                    ms * 1000.0 / steps, read == steps ? "" : "   (wrong step count!)");
    }
    return 0;
}
