// The C interface: a kvp_job holds an export job and the outcome of its last
// call; no exception leaves these functions.
#include <new>
#include <string>

#include "library/job/ExportJob.h"
#include "library/kvpublic/kvpublic.h"

// Progress and User are stored by kvp_job_set_progress and bound into Job.Progress only when
// kvp_job_run starts; Message is the text of the last call, and Records is the count of the last
// run.
struct kvp_job {
  kv::TExportJob Job;
  kvp_progress_fn Progress = nullptr;
  void* User = nullptr;
  std::string Message;
  long long Records = 0;
};

namespace {

// Records the message on the job when there is one, then returns KVP_USAGE for the caller to pass
// on.
int Usage(kvp_job* AJob, const std::string& AMessage) {
  if (AJob) AJob->Message = AMessage;
  return KVP_USAGE;
}

}  // namespace

extern "C" {

KVP_API const char* kvp_version(void) { return kv::KvPublicVersion(); }

KVP_API kvp_job* kvp_job_new(void) {
  try {
    kvp_job* job = new (std::nothrow) kvp_job();
    // A new job's Overwrite option is set to No before any kvp_job_set call can change it.
    if (job) job->Job.Options.Overwrite = kv::TOverwrite::No;
    return job;
  } catch (...) {
    return nullptr;
  }
}

KVP_API void kvp_job_free(kvp_job* job) { delete job; }

KVP_API int kvp_job_set(kvp_job* job, const char* option, const char* value) {
  if (!job) return KVP_USAGE;
  try {
    if (!option) return Usage(job, "the option's name is missing (NULL)");
    const std::string error = kv::SetExportOption(job->Job.Options, option, value);
    if (!error.empty()) return Usage(job, error);
    // A successful set clears the message a failed call left behind.
    job->Message.clear();
    return KVP_WRITTEN;
  } catch (const std::exception& e) {
    return Usage(job, e.what());
  } catch (...) {
    return Usage(job, "the option could not be set");
  }
}

KVP_API int kvp_job_set_progress(kvp_job* job, kvp_progress_fn fn, void* user) {
  if (!job) return KVP_USAGE;
  job->Progress = fn;
  job->User = user;
  job->Message.clear();
  return KVP_WRITTEN;
}

KVP_API int kvp_job_run(kvp_job* job) {
  if (!job) return KVP_USAGE;
  job->Records = 0;
  try {
    if (job->Progress) {
      // The stage is dropped; the lambda returns true only when the C callback returns 0.
      job->Job.Progress = [job](kv::TExportStage, long long ADone, long long ATotal) {
        return job->Progress(job->User, ADone, ATotal) == 0;
      };
    } else {
      // Cleared so that a callback removed by kvp_job_set_progress is not left bound from an
      // earlier run.
      job->Job.Progress = nullptr;
    }
    const kv::TExportOutcome outcome = job->Job.Run();
    job->Message = outcome.Message();
    // Each note goes on its own line after the outcome's message.
    for (const std::string& note : outcome.Notes) job->Message += (job->Message.empty() ? "" : "\n") + note;
    job->Records = outcome.Records;
    return static_cast<int>(outcome.Result);
  } catch (const std::exception& e) {
    job->Message = e.what();
  } catch (...) {
    job->Message = "the export failed with an unknown error";
  }
  // Reached only after an exception, so Records stays 0.
  return KVP_ERROR;
}

// A null job gives an empty string; the pointer lasts until the next call that changes Message.
KVP_API const char* kvp_job_message(const kvp_job* job) { return job ? job->Message.c_str() : ""; }

KVP_API long long kvp_job_records(const kvp_job* job) { return job ? job->Records : 0; }

}  // extern "C"
