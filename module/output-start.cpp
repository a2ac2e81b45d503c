// StartOutput: evaluates the job's options once and writes the envelope
// header (job, document and page sections, device settings).
#include <cstdio>

#include "module/envelope.h"
#include "module/job-setup.h"
#include "module/module.h"
#include "module/print-quality.h"
#include "module/section-device.h"
#include "module/section-document.h"
#include "module/section-job.h"

namespace telv::module {

namespace {

// Evaluates the job's options into local records, turns these into packet chains and passes the
// chains to write_header. The job parameters are set up first because the later steps read them
// from module.params. Each failure sets output_disabled to -1, which end_output checks before it
// replays the collation file.
int header_error(Module &module) {
  std::fputs("DEBUG:StartOutput  output_header_error\n", stderr);
  module.params.output_disabled = -1;
  return -1;
}

}  // namespace

int start_output(Module &module) {
  JobSection job;
  DocumentSection document;
  PrintQuality quality;
  DeviceSettings device;

  job_params &params = module.params;
  if (setup_job_params(module) != 0) {
    params.output_disabled = -1;
    return -1;
  }
  if (evaluate_job_section(module.options, params, job) != 0) {
    std::fputs("DEBUG:StartOutput  set_params_error\n", stderr);
    params.output_disabled = -1;
    return -1;
  }
  evaluate_document_section(module.options, params, document);
  evaluate_print_quality(module.options, params, module.format, quality);
  if (params.execute_method != 0) evaluate_device_settings(module.options, params, device);

  // The page section is built before the document section, which takes page_result as input,
  // although write_header receives them in the order job, document, page.
  PageSectionResult page_result;
  auto page = build_page_section(quality, params, &page_result);
  auto doc = build_document_section(document, page_result, params);
  auto job_chain = build_job_section(job, params);
  OutChain device_chain;
  if (params.execute_method != 0) device_chain = build_device_settings(device, params);
  // This test precedes write_header, so a section that cannot be built puts out no partial header.
  if (!page || !doc || !job_chain) return header_error(module);

  if (write_header(module, {&*job_chain, &*doc, &*page}, device_chain) < 0) {
    return header_error(module);
  }
  return 0;
}

}  // namespace telv::module
