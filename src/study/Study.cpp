/*
 * Defines the Bible study procedures by handing on to registerBStudy().
 */
#include "study/Study.h"

#include "study/BStudy.h"

namespace vs::study {

void registerProcedures() { registerBStudy(); }

}  // namespace vs::study
