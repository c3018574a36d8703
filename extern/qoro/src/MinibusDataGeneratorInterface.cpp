/*
 * Defines the statics shared by all generators; ids are handed out from 1, while a generator's own
 * m_generatorId starts at 0.
 */
#include "extern/qoro/src/MinibusDataGeneratorInterface.h"

namespace qoro
{

int32_t MinibusDataGeneratorInterface::s_driverSampleRate = 2147483647;
int32_t MinibusDataGeneratorInterface::s_driverCallbackPeriod = 2147483647;
int32_t MinibusDataGeneratorInterface::s_nextGeneratorId = 1;

} // namespace qoro
