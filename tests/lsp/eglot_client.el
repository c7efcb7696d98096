;;; eglot_client.el --- drives `virnquest lsp' from Emacs with Eglot in batch  -*- lexical-binding: t -*-
;; Opens the quest, waits for its diagnostics (through Flymake), checks their line and column
;; on a Cyrillic line, goes to a room, hovers, edits and sees the diagnostics change, and shuts
;; the server down: it must end by itself with status 0. Writes "ok NAME" or "fail NAME: why"
;; lines to the result file.
;; Environment: VIRN_LSP_SERVER, VIRN_LSP_QUEST, VIRN_LSP_RESULT.
(package-initialize)
(require (quote eglot))
(require 'flymake)
(require 'xref)

(defvar virn-results nil)
(defconst virn-wait 60 "Seconds before a wait gives up: a bound against a hang only.")

(defun virn-check (name ok &optional why)
  (push (if ok (format "ok %s" name) (format "fail %s: %S" name why)) virn-results))

(defun virn-finish ()
  (with-temp-file (getenv "VIRN_LSP_RESULT")
    (insert (mapconcat #'identity (reverse virn-results) "\n") "\n"))
  (kill-emacs 0))

(defun virn-wait-for (condition)
  "Process events until CONDITION holds; nil when the bound ran out."
  (let ((deadline (+ (float-time) virn-wait)) (done nil))
    (while (and (not (setq done (funcall condition))) (< (float-time) deadline))
      (accept-process-output nil 0.05))
    done))

(defun virn-code-of (d)
  "The code of Flymake diagnostic D as the server sent it."
  (let ((data (flymake-diagnostic-data d)))
    (or (and (consp data) (plist-get (alist-get 'eglot-lsp-diag data) :code))
        (format "%s" (flymake-diagnostic-text d)))))

(defun virn-diagnostic (code)
  (seq-find (lambda (d) (string-match-p (regexp-quote code) (format "%s" (virn-code-of d))))
            (flymake-diagnostics)))

(defun virn-find (text)
  "Moves to the start of TEXT; returns its line (from 1) and column (from 0, in characters)."
  (goto-char (point-min))
  (search-forward text)
  (goto-char (match-beginning 0))
  (cons (line-number-at-pos) (current-column)))

(define-derived-mode virn-quest-mode prog-mode "Квест Virn")
(setq eglot-sync-connect t
      eglot-send-changes-idle-time 0
      xref-prompt-for-identifier nil
      eglot-events-buffer-size 0)
(add-to-list 'eglot-server-programs
             `(virn-quest-mode . (,(getenv "VIRN_LSP_SERVER") "lsp"
                                  :initializationOptions (:settleMs 0))))

(condition-case err
    (progn
      (find-file (getenv "VIRN_LSP_QUEST"))
      (virn-quest-mode)
      (eglot '(virn-quest-mode) (cons 'transient default-directory) 'eglot-lsp-server
             (list (getenv "VIRN_LSP_SERVER") "lsp" :initializationOptions '(:settleMs 0))
             "yaml")
      (virn-check "connect" (eglot-current-server))
      (flymake-mode 1)
      ;; The finding of "% 99" stands at the statement, after Cyrillic letters and a
      ;; character of two UTF-16 units.
      (let ((found (virn-wait-for (lambda () (virn-diagnostic "V003")))))
        (virn-check "diagnostics" found (flymake-diagnostics))
        (when found
          (let* ((d (virn-diagnostic "V003"))
                 (where (virn-find "% 99")))
            (save-excursion
              (goto-char (flymake-diagnostic-beg d))
              (virn-check "diagnostic line" (= (line-number-at-pos) (car where))
                          (list (line-number-at-pos) where))
              (virn-check "diagnostic column" (= (current-column) (cdr where))
                          (list (current-column) where))
              (goto-char (flymake-diagnostic-end d))
              (virn-check "diagnostic end" (= (current-column) (+ 4 (cdr where)))
                          (current-column))))))
      ;; Go to the room that "% 2" names.
      (virn-find "\"% 2\"")
      (forward-char 3)
      (let ((from (point)))
        (call-interactively #'xref-find-definitions)
        (virn-check "definition" (looking-at "- ID: 2") (list from (point))))
      ;; Hover on the reference: its room's caption and story.
      (virn-find "\"% 2\"")
      (forward-char 3)
      (let* ((answer (jsonrpc-request (eglot-current-server) :textDocument/hover
                                      (eglot--TextDocumentPositionParams)))
             (text (plist-get (plist-get answer :contents) :value)))
        (virn-check "hover" (and text (string-match-p "Поляна" text)
                                 (string-match-p "Тихая поляна" text))
                    text))
      ;; Edit "% 99" into "% 2": the finding goes.
      (virn-find "% 99")
      (forward-char 2)
      (delete-char 2)
      (insert "2")
      ;; What Eglot's idle timer does once the typing stops; a batch Emacs is never idle.
      (eglot--signal-textDocument/didChange)
      (virn-check "edit clears the finding"
                  (virn-wait-for (lambda () (not (virn-diagnostic "V003"))))
                  (flymake-diagnostics))
      (virn-find "\"% 1\"")
      (forward-char 3)
      (delete-char 1)
      (insert "один")
      (eglot--signal-textDocument/didChange)
      (let ((line (line-number-at-pos)))
        (virn-check "edit brings a finding"
                    (virn-wait-for (lambda () (virn-diagnostic "V004")))
                    (flymake-diagnostics))
        (let ((d (virn-diagnostic "V004")))
          (when d
            (save-excursion
              (goto-char (flymake-diagnostic-beg d))
              (virn-check "new finding line" (= (line-number-at-pos) line)
                          (line-number-at-pos))))))
      ;; Eglot's shutdown sends "shutdown", waits for its answer and sends "exit"; then the
      ;; jsonrpc.el of Emacs 28 deletes the process at once, before its sentinel could run,
      ;; which kills the server (status 9) while it ends by itself. Give it the time to end, as
      ;; later jsonrpc.el does, and see that it ended so, with status 0.
      (let* ((server (eglot-current-server))
             (process (jsonrpc--process server)))
        (advice-add 'jsonrpc-shutdown :before
                    (lambda (&rest _)
                      (virn-wait-for
                       (lambda () (process-get process 'jsonrpc-sentinel-cleanup-started))))
                    '((name . virn-let-server-end)))
        (eglot-shutdown server)
        (advice-remove 'jsonrpc-shutdown 'virn-let-server-end)
        (virn-check "server exit" (and (eq (process-status process) 'exit)
                                       (eql (process-exit-status process) 0))
                    (list (process-status process) (process-exit-status process)))))
  (error (virn-check "no error" nil err)))
(virn-finish)
