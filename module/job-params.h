/*
 * The job parameter block: filled at StartOutput and copied by value into
 * every packet builder, which reads the accounting numbers and the model
 * method bits from it.
 */
#ifndef TELV_MODULE_JOB_PARAMS_H
#define TELV_MODULE_JOB_PARAMS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define JOB_PARAMS_NAME_LEN 36

/* dept_id value meaning "no department". */
#define JOB_PARAMS_NO_DEPT 0xFFFF0000LL

typedef struct job_params {
  int32_t model_method;                    /* QXModelMethod: device capability bits */
  int32_t model_method2;                   /* QXModelMethod2 */
  int32_t execute_method;                  /* QXExecuteMethod: special print mode bits */
  int32_t cs_job_account;                  /* 1 when QXUseCSModeJobAccount is "Mode2" */
  int32_t cs_secured;                      /* 1 when QXUseCSModeSecured is "Mode2" */
  int32_t max_send_size;                   /* page data packet size; 0 until the first SendData */
  int64_t dept_id;                         /* department number in every packet header */
  int64_t dept_password;                   /* department password number in every header */
  int32_t account_mode;                    /* 0 none, 1 department ID, 2 user authentication */
  char auth_user[JOB_PARAMS_NAME_LEN];     /* bounded copies, terminated */
  char auth_password[JOB_PARAMS_NAME_LEN]; /* only when shorter than 36 */
  char secured_user[JOB_PARAMS_NAME_LEN];
  char secured_password[JOB_PARAMS_NAME_LEN];
  int32_t debug_fd;        /* debug copy descriptor; 0 when none */
  int32_t output_disabled; /* -1 after a failed StartOutput */
  int32_t collate_fd;      /* collation file descriptor; -1 when none */
  int32_t replay_count;    /* extra copies EndOutput replays from the collation file */
} job_params;

#ifdef __cplusplus
}
#endif

#endif
