// Bug-report submitter: posts the report written after a crash through the bug-report web form.
int main() { return 0; }
