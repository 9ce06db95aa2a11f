/*
 * Calls the report, model and view class registrations, in that order.
 */
#include "objects/class_registration.h"

#include "objects/model_classes.h"
#include "objects/view_classes.h"
#include "storage/report.h"

void frxRegisterClasses() {
  frxRegisterReportClass();
  frxRegisterModelClasses();
  frxRegisterViewClasses();
}
