// Report and process procedures (placeholder until the report engine lands).
